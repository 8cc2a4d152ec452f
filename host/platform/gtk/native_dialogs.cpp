// One chooser per request, kept alive until it answers.
#include "platform/gtk/native_dialogs.h"

#include "platform/gtk/gobject_ptr.h"

namespace kest::gtk {

namespace {

// What one chooser needs until its response: run() allocates it and on_response deletes it.
struct PendingChooser {
  // This reference keeps the chooser alive while it shows, as GTK does not own native dialogs the
  // way it owns windows.
  GObjectPtr<GtkFileChooserNative> chooser;
  // The answer with the path alone, or (for a save dialog) with its choices.
  std::function<void(std::optional<std::string>, DialogChoices)> answer;
  // Copies of the ids, because the request they come from may be gone by the time the user
  // answers.
  std::vector<std::string> choice_ids;
  // Points at showing_ of the NativeDialogs that opened the chooser, which therefore has to
  // outlive the response.
  GtkFileChooserNative** showing;
};

void add_filters(GtkFileChooser* chooser, const std::vector<DialogFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    // A suffix is given without its dot, as in "pdf".
    for (const auto& extension : f.extensions) gtk_file_filter_add_suffix(filter, extension.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the reference
  }
}

// The portal and GTK's own chooser both show these as a labelled combo box.
void add_choices(GtkFileChooser* chooser, const std::vector<DialogChoice>& choices) {
  // The two arrays run in parallel, so the label at an index belongs to the id at the same index,
  // and both need a closing null. Their pointers borrow from `choices`.
  for (const auto& choice : choices) {
    std::vector<const char*> ids;
    std::vector<const char*> labels;
    for (const auto& option : choice.options) {
      ids.push_back(option.id.c_str());
      labels.push_back(option.label.c_str());
    }
    ids.push_back(nullptr);
    labels.push_back(nullptr);
    gtk_file_chooser_add_choice(chooser, choice.id.c_str(), choice.label.c_str(), ids.data(),
                                labels.data());
    // The choice has to be added before one of its options can be selected.
    gtk_file_chooser_set_choice(chooser, choice.id.c_str(), choice.selected.c_str());
  }
}

void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
  std::unique_ptr<PendingChooser> pending(static_cast<PendingChooser*>(data));
  // A later run() may have put its own chooser in the slot. If A opens and then B, the slot holds
  // B; A's answer leaves it alone and B's clears it.
  if (*pending->showing == pending->chooser.get()) *pending->showing = nullptr;
  std::optional<std::string> path;
  DialogChoices choices;
  // For any other response the path stays empty and the choices too. The path also stays empty for
  // an accepted file that has no local path, so the caller sees that as a cancelled dialog.
  if (response == GTK_RESPONSE_ACCEPT) {
    GObjectPtr<GFile> file(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog)));
    if (file) {
      GCharPtr local(g_file_get_path(file.get()));
      if (local) path = local.get();
    }
    for (const auto& id : pending->choice_ids) {
      const char* option = gtk_file_chooser_get_choice(GTK_FILE_CHOOSER(dialog), id.c_str());
      if (option) choices[id] = option;
    }
  }
  // Called last, when the slot is already cleared: if the answer opens another chooser, that one's
  // entry in the slot is kept. `pending`, and with it the chooser, is released after the answer
  // returns.
  pending->answer(std::move(path), std::move(choices));
}

// Returns as soon as the chooser is shown; the result comes later through on_response.
// `proposed_name` may be null, and an empty title falls back to "Save" or "Open".
void run(GtkWindow* parent, GtkFileChooserAction action, const std::string& title,
         const std::vector<DialogFilter>& filters, const std::string* proposed_name,
         const std::vector<DialogChoice>& choices,
         std::function<void(std::optional<std::string>, DialogChoices)> answer,
         GtkFileChooserNative** showing) {
  const bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      title.empty() ? (saving ? "Save" : "Open") : title.c_str(), parent, action,
      saving ? "_Save" : "_Open", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  add_filters(GTK_FILE_CHOOSER(chooser), filters);
  if (proposed_name) gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), proposed_name->c_str());
  add_choices(GTK_FILE_CHOOSER(chooser), choices);
  auto* pending =
      new PendingChooser{GObjectPtr<GtkFileChooserNative>(chooser), std::move(answer), {}, showing};
  for (const auto& choice : choices) pending->choice_ids.push_back(choice.id);
  *showing = chooser;
  // Connected before the dialog is shown, so that no response can be missed.
  g_signal_connect(chooser, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace

void NativeDialogs::open(const OpenDialogRequest& request, DialogAnswer answer) {
  run(parent_, GTK_FILE_CHOOSER_ACTION_OPEN, request.title, request.filters, nullptr, {},
      [answer = std::move(answer)](std::optional<std::string> path, DialogChoices) {
        answer(std::move(path));
      },
      &showing_);
}

// Without a path the answer is nullopt and any choices are dropped, so a SavedFile always carries
// a path.
void NativeDialogs::save(const SaveDialogRequest& request, SaveDialogAnswer answer) {
  run(parent_, GTK_FILE_CHOOSER_ACTION_SAVE, request.title, request.filters,
      &request.proposed_name, request.choices,
      [answer = std::move(answer)](std::optional<std::string> path, DialogChoices choices) {
        if (!path) return answer(std::nullopt);
        answer(SavedFile{std::move(*path), std::move(choices)});
      },
      &showing_);
}

// Gives null when no chooser is showing, and otherwise an object such as {"filters": ["PDF"],
// "selected": "PDF"}. It reads the live chooser, so "selected" follows what GTK reports at the
// moment of the call.
Json NativeDialogs::describe_showing() const {
  if (!showing_) return Json(nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(showing_);
  Json names = Json::array();
  // The list and each item taken from it come with a reference of their own, hence the owning
  // pointers. The selected filter below is only borrowed and must not be released.
  GObjectPtr<GListModel> filters(gtk_file_chooser_get_filters(chooser));
  for (guint i = 0; filters && i < g_list_model_get_n_items(filters.get()); ++i) {
    GObjectPtr<GtkFileFilter> filter(GTK_FILE_FILTER(g_list_model_get_item(filters.get(), i)));
    const char* name = gtk_file_filter_get_name(filter.get());
    names.push_back(name ? name : "");
  }
  GtkFileFilter* selected = gtk_file_chooser_get_filter(chooser);
  const char* selected_name = selected ? gtk_file_filter_get_name(selected) : nullptr;
  return Json{{"filters", names}, {"selected", selected_name ? Json(selected_name) : Json(nullptr)}};
}

// This dialog is not entered in showing_, so describe_showing() does not report it. `done` runs on
// whichever response ends it, not only on OK.
void NativeDialogs::message(const MessageDialogRequest& request, std::function<void()> done) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* dialog = gtk_message_dialog_new(parent_, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK, "%s", request.title.c_str());
  // The text goes in as an argument of "%s", so a percent sign in a message is shown as it is.
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", request.message.c_str());
  G_GNUC_END_IGNORE_DEPRECATIONS
  auto* closure = new std::function<void()>(std::move(done));
  // The closure is freed by the signal's destroy notify when the handler goes away, not inside the
  // handler, which is still running it.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkWidget* self, int, gpointer data) {
        (*static_cast<std::function<void()>*>(data))();
        gtk_window_destroy(GTK_WINDOW(self));
      }),
      closure, [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
      GConnectFlags{});
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace kest::gtk
