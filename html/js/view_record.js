// Recording control: stop, normal start and trigger start, posted to
// trend_status.json, with the state the recorder reports back. Stopping ends
// the file being recorded, so it is asked for first.
import { postRecording } from './api.js';
import { t } from './i18n.js';
import { toast, confirmAction } from './ui.js';

export class RecordView {
  constructor(app) {
    this.app = app;
    for (const button of document.querySelectorAll('#view-record [data-rec]')) {
      button.addEventListener('click', () => this.request(button.dataset.rec));
    }
  }

  async request(mode) {
    if (mode === 'stop' && this.app.status?.Rec !== 'stop') {
      const confirmed = await confirmAction({
        title: t('record.stopTitle'),
        text: t('record.stopConfirm'),
        ok: t('record.stopOk'),
        cancel: t('record.stopCancel'),
      });
      if (!confirmed) return;
    }
    try {
      this.app.setStatus(await postRecording(mode));
      toast(t('record.sent'));
    } catch {
      toast(t('record.failed'), 'error');
    }
  }

  // Called by the application with every status answer.
  renderStatus(status) {
    const banner = document.getElementById('rc-mode');
    banner.dataset.state = status.Rec;
    document.getElementById('rc-mode-title').textContent = t(`rec.${status.Rec}`);
    document.getElementById('rc-mode-help').textContent = t(`mode.${status.Rec}`, { state: t(`trig.${status.Trig}`) });
    const rec = document.getElementById('rc-state');
    rec.textContent = t(`rec.${status.Rec}`);
    rec.dataset.state = status.Rec;
    const trig = document.getElementById('rc-trig');
    trig.textContent = status.Rec === 'trig' ? t(`trig.${status.Trig}`) : '--';
    trig.dataset.state = status.Rec === 'trig' ? status.Trig : '';
    const link = document.getElementById('rc-link');
    link.textContent = status.Error === 'ON' ? t('status.linkError') : t('status.linkOk');
    link.dataset.state = status.Error === 'ON' ? 'error' : 'ok';
    for (const button of document.querySelectorAll('#view-record [data-rec]')) {
      button.classList.toggle('current', button.dataset.rec === status.Rec);
      button.setAttribute('aria-pressed', String(button.dataset.rec === status.Rec));
    }
  }

  renderConfig(config) {
    document.getElementById('rc-speed').textContent = config?.Speed || '--';
    document.getElementById('rc-pre').textContent = config ? String(config.PreTrigger) : '--';
    document.getElementById('rc-post').textContent = config ? String(config.PstTrigger) : '--';
  }
}
