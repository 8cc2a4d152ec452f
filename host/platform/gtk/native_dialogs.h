// Native file dialogs (GtkFileChooserNative: GTK 4.8 has no GtkFileDialog).
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "services/dialog_provider.h"

namespace kest::gtk {

// Dialogs are modal to `parent`, which may be set once the window exists.
class NativeDialogs final : public DialogProvider {
 public:
  void set_parent(GtkWindow* parent) { parent_ = parent; }

  void open(const OpenDialogRequest& request, DialogAnswer answer) override;
  void save(const SaveDialogRequest& request, SaveDialogAnswer answer) override;
  void message(const MessageDialogRequest& request, std::function<void()> done) override;

 private:
  GtkWindow* parent_ = nullptr;
};

}  // namespace kest::gtk
