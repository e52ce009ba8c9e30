// Repeats one request at an interval, never two at once: a call while a request
// is under way asks for one more right after it.
export class Poller {
  constructor(task, intervalMs) {
    this.task = task;
    this.intervalMs = intervalMs;
    this.running = false;
    this.inFlight = false;
    this.again = false;
    this.timer = 0;
  }

  start() {
    this.running = true;
    this.now();
  }

  stop() {
    this.running = false;
    this.again = false;
    clearTimeout(this.timer);
  }

  async now() {
    clearTimeout(this.timer);
    if (this.inFlight) {
      this.again = true;
      return;
    }
    this.inFlight = true;
    try {
      await this.task();
    } catch {
      // The status bar shows a lost connection; the next round retries.
    }
    this.inFlight = false;
    if (!this.running) return;
    if (this.again) {
      this.again = false;
      this.now();
      return;
    }
    this.timer = setTimeout(() => this.now(), this.intervalMs);
  }
}
