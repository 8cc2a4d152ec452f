// Native file dialogs (GtkFileChooserNative: GTK 4.8 has no GtkFileDialog).
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "core/json.h"
#include "services/dialog_provider.h"

namespace kest::gtk {

// Dialogs are modal to `parent`, which may be set once the window exists.
class NativeDialogs final : public DialogProvider {
 public:
  void set_parent(GtkWindow* parent) { parent_ = parent; }

  void open(const OpenDialogRequest& request, DialogAnswer answer) override;
  void save(const SaveDialogRequest& request, SaveDialogAnswer answer) override;
  void message(const MessageDialogRequest& request, std::function<void()> done) override;

  // The file dialog shown now, for tests: {filters: [names], selected: name}, or null.
  Json describe_showing() const;

 private:
  GtkWindow* parent_ = nullptr;
  GtkFileChooserNative* showing_ = nullptr;  // owned by its pending request
};

}  // namespace kest::gtk
