/*
 * Builds and runs the GTK message boxes and file choosers. The public methods of the dialog class
 * move to the main thread and hand over to one of two private runners, which block until the user
 * answers and turn the GTK response into a bool or an optional path. Results come back through
 * locals captured by reference, so the caller has to wait until the main thread is done. The box
 * builder stands apart from the class, so a box can also be shown without blocking.
 */
#include "platform/dialogs.h"

#include <gtk/gtk.h>

#include <filesystem>

#include "base/glib_ptr.h"
#include "platform/main_thread.h"

namespace qm::platform {
namespace {

using TopLevelPtr = Owned<GtkWidget, gtk_widget_destroy>;

// Info leaves the switch by break and shares the final return with any value outside the enum.
GtkMessageType message_type(MessageBox::Kind kind) {
  switch (kind) {
    case MessageBox::Kind::Warning: return GTK_MESSAGE_WARNING;
    case MessageBox::Kind::Error: return GTK_MESSAGE_ERROR;
    case MessageBox::Kind::Question: return GTK_MESSAGE_QUESTION;
    case MessageBox::Kind::Info: break;
  }
  return GTK_MESSAGE_INFO;
}

}  // namespace

GtkWidget* new_message_box(GtkWindow* parent, const MessageBox& box) {
  // GTK's convention: the title is the box's primary (bold) line and the text
  // its secondary one. Some desktops attach a modal box to its window without
  // a title bar, so a title shown only there would never be read.
  GtkWidget* d = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                        message_type(box.kind), GTK_BUTTONS_NONE, "%s", box.title.c_str());
  // The "%s" keeps a percent sign in the text from being read as a format directive. Empty text
  // adds no secondary line.
  if (!box.text.empty()) gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(d), "%s", box.text.c_str());
  GtkDialog* dialog = GTK_DIALOG(d);
  gtk_window_set_title(GTK_WINDOW(dialog), box.title.c_str());
  if (box.cancel) gtk_dialog_add_button(dialog, box.cancel->c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(dialog, box.ok.c_str(), GTK_RESPONSE_OK);
  if (box.ok_is_default) gtk_dialog_set_default_response(dialog, GTK_RESPONSE_OK);
  return d;
}

std::optional<std::string> WindowDialogs::pick_open_file(const std::string& title, const FileFilter& filter) {
  return open_file(title, {filter});
}

std::optional<std::string> WindowDialogs::pick_save_file(const std::string& title, const FileFilter& filter,
                                                         const std::string& proposed_name) {
  // The ledger refuses an existing file itself ("Choose a new name..."), so
  // its save dialog does not offer to replace one.
  std::optional<std::string> out;
  run_on_main([&] { out = run_file_chooser(true, title, {filter}, proposed_name, false); });
  return out;
}

bool WindowDialogs::confirm(const std::string& title, const std::string& message, const std::string& ok_label,
                            const std::string& cancel_label) {
  // Stays false unless the box reports OK.
  bool answer = false;
  run_on_main([&] { answer = run_message_box(title, message, ok_label, cancel_label, MessageBox::Kind::Info); });
  return answer;
}

void WindowDialogs::message(const std::string& title, const std::string& message) {
  // The empty cancel label leaves OK as the only button, and the answer is dropped.
  run_on_main([&] { run_message_box(title, message, "OK", "", MessageBox::Kind::Info); });
}

std::optional<std::string> WindowDialogs::open_file(const std::string& title, const std::vector<FileFilter>& filters) {
  std::optional<std::string> out;
  run_on_main([&] { out = run_file_chooser(false, title, filters, "", false); });
  return out;
}

std::optional<std::string> WindowDialogs::save_file(const std::string& title, const std::vector<FileFilter>& filters,
                                                    const std::string& default_path) {
  std::optional<std::string> out;
  // Here the chooser itself asks before an existing file is chosen, unlike in pick_save_file.
  run_on_main([&] { out = run_file_chooser(true, title, filters, default_path, true); });
  return out;
}

bool WindowDialogs::run_message_box(const std::string& title, const std::string& text, const std::string& ok,
                                    const std::string& cancel, MessageBox::Kind kind) {
  MessageBox box;
  box.kind = kind;
  box.title = title.empty() ? "Quillmoor" : title;
  box.text = text;
  box.ok = ok.empty() ? "OK" : ok;
  // An empty label means no Cancel button, not a button without text.
  if (!cancel.empty()) box.cancel = cancel;
  box.ok_is_default = true;
  // gtk_dialog_run does not destroy the box; the owning pointer does so on return, after the
  // response has been compared.
  TopLevelPtr d(new_message_box(parent_, box));
  // Closing the box by its window control or the Escape key gives another response than OK, so it
  // counts as a refusal.
  return gtk_dialog_run(GTK_DIALOG(d.get())) == GTK_RESPONSE_OK;
}

std::optional<std::string> WindowDialogs::run_file_chooser(bool save, const std::string& title,
                                                           const std::vector<FileFilter>& filters,
                                                           const std::string& default_path, bool confirm_overwrite) {
  // A native chooser is a plain GObject and not a widget, so it is released by dropping its
  // reference. The two null labels select GTK's default button texts.
  GObjectPtr<GtkFileChooserNative> d(gtk_file_chooser_native_new(
      title.empty() ? (save ? "Save" : "Open") : title.c_str(), parent_,
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(d.get());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(d.get()), TRUE);
  for (const auto& f : filters) {
    // A new filter starts with a floating reference; sinking it makes this pointer a real owner,
    // so its release at the end of the loop pass is balanced.
    GObjectPtr<GtkFileFilter> ff = sink(gtk_file_filter_new());
    gtk_file_filter_set_name(ff.get(), f.name.c_str());
    for (const auto& ext : f.extensions) {
      // "*.[cC][sS][vV]": extensions match in any letter case.
      std::string pattern = "*.";
      for (char c : ext) {
        // Only ASCII letters get a bracket pair; digits and the bytes of other characters are
        // copied as they are. For example, "7z" becomes "*.7[zZ]".
        if (g_ascii_isalpha(c)) {
          pattern += '[';
          pattern += g_ascii_tolower(c);
          pattern += g_ascii_toupper(c);
          pattern += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
          // A glob character from the extension would change the pattern's meaning, so it becomes
          // "?", which matches any one character, including the original.
          pattern += '?';
        } else {
          pattern += c;
        }
      }
      gtk_file_filter_add_pattern(ff.get(), pattern.c_str());
    }
    gtk_file_chooser_add_filter(chooser, ff.get());  // the chooser takes its own reference
  }
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, confirm_overwrite);
    if (!default_path.empty()) {
      std::filesystem::path p(default_path);
      // "/home/u/a.csv" opens /home/u and proposes a.csv. A relative "x/a.csv" proposes a.csv too,
      // but its folder part is ignored.
      if (p.is_absolute() && p.has_parent_path()) gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
      gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
    }
  }
  std::optional<std::string> out;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(d.get())) == GTK_RESPONSE_ACCEPT) {
    GCharPtr name(gtk_file_chooser_get_filename(chooser));
    // A choice without a local file name gives null and so returns the same empty result as a
    // cancelled dialog.
    if (name) out = std::string(name.get());
  }
  return out;
}

}  // namespace qm::platform
