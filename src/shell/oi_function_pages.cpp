#include "shell/oi_function_pages.h"

namespace vantrel {

namespace {

// Placeholder until the function pages exist: edits nothing.
class CNoOperandsPage : public CSubDialogChild {
  public:
    using CSubDialogChild::CSubDialogChild;
    void Load(const OiSettings*) override {}
    void Save(OiSettings&) const override {}
};

}  // namespace

CSubDialogChild* CreateOiFunctionPage(OiType, QWidget* parent) {
    return new CNoOperandsPage(parent);
}

}  // namespace vantrel
