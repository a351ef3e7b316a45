#pragma once
// Native dialogs over the window: file choosers and message boxes. Workers
// call them; each is shown on the main thread while the caller waits.
#include <optional>
#include <string>
#include <vector>

#include "command/command_context.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace qm::platform {

// What a message box shows: the title as its primary line (and window
// title), the text as its secondary line. Its buttons are Cancel (when given)
// and OK.
struct MessageBox {
  enum class Kind { Info, Warning, Error, Question } kind = Kind::Info;
  std::string title;
  std::string text;
  std::string ok;
  std::optional<std::string> cancel;
  bool ok_is_default = false;  // Enter chooses OK
};

// The one builder of message boxes: a modal box over `parent`, not yet
// shown. The caller owns it (gtk_widget_destroy).
GtkWidget* new_message_box(GtkWindow* parent, const MessageBox& box);

class WindowDialogs final : public DialogService {
 public:
  // The window the dialogs open over; set on the main thread.
  void set_parent(GtkWindow* parent) { parent_ = parent; }

  // The commands' dialogs.
  std::optional<std::string> pick_open_file(const std::string& title, const FileFilter& filter) override;
  std::optional<std::string> pick_save_file(const std::string& title, const FileFilter& filter,
                                            const std::string& proposed_name) override;
  bool confirm(const std::string& title, const std::string& message, const std::string& ok_label,
               const std::string& cancel_label) override;
  void message(const std::string& title, const std::string& message) override;

  // The page's file dialogs (several filters, a proposed name or path).
  std::optional<std::string> open_file(const std::string& title, const std::vector<FileFilter>& filters);
  std::optional<std::string> save_file(const std::string& title, const std::vector<FileFilter>& filters,
                                       const std::string& default_path);

 private:
  bool run_message_box(const std::string& title, const std::string& text, const std::string& ok,
                       const std::string& cancel, MessageBox::Kind kind);
  std::optional<std::string> run_file_chooser(bool save, const std::string& title,
                                              const std::vector<FileFilter>& filters, const std::string& default_path,
                                              bool confirm_overwrite);

  GtkWindow* parent_ = nullptr;
};

}  // namespace qm::platform
