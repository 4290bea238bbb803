// GTK 3 implementation of the configuration dialog.
//
// The window is laid out like the original dialog: the big picture on top, a
// group box with the two lists, a group box with the four check boxes beside
// the small picture, and "+" at the left and "-" at the right of the bottom
// row. Sizes follow the dialog's design units at two pixels a unit.
//
// GTK and SDL each hold their own connection to the display. The dialog runs
// in its own main loop and, before runConfigDialog returns, the window is
// destroyed, pending events are handled and the display is synchronised, so
// nothing of the dialog is left when the demo window opens.

#include "platform/ConfigDialog.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>

#include "platform/DialogArt.h"

namespace platform {
namespace {

// Design units of the layout, at two pixels a unit.
const int kUnit = 2;
const int kBigPictureWidth = 124 * kUnit;
const int kBigPictureHeight = 110 * kUnit;
const int kSmallPictureWidth = 49 * kUnit;
const int kSmallPictureHeight = 46 * kUnit;
const int kChecksWidth = 72 * kUnit;
const int kButtonWidth = 48 * kUnit;
const int kIconSize = 32;

GdkPixbuf* toPixbuf(const art::Picture& picture) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, picture.width, picture.height);
  if (!pixbuf) return nullptr;
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(pixels + static_cast<size_t>(y) * stride, &picture.rgba[static_cast<size_t>(y) * picture.width * 4],
                static_cast<size_t>(picture.width) * 4);
  return pixbuf;
}

GtkWidget* pictureWidget(const art::Picture& picture) {
  GdkPixbuf* pixbuf = toPixbuf(picture);
  GtkWidget* image = pixbuf ? gtk_image_new_from_pixbuf(pixbuf) : gtk_image_new();
  if (pixbuf) g_object_unref(pixbuf);
  gtk_widget_set_size_request(image, picture.width, picture.height);
  return image;
}

// The pictures are painted once per process; a dialog shown again reuses them.
const art::Picture& bigPicture() {
  static const art::Picture picture = art::landscape(kBigPictureWidth, kBigPictureHeight);
  return picture;
}
const art::Picture& smallPicture() {
  static const art::Picture picture = art::globe(kSmallPictureWidth, kSmallPictureHeight);
  return picture;
}
const art::Picture& iconPicture() {
  static const art::Picture picture = art::icon(kIconSize);
  return picture;
}

// GTK starts once per process; a failure is remembered.
bool startToolkit(std::string& reason) {
  static int state = 0;  // 0 not tried, 1 running, -1 failed
  if (state == 0) {
    // The engine reads and writes numbers in the "C" locale; GTK would
    // otherwise switch the whole process to the user's locale.
    gtk_disable_setlocale();
    state = gtk_init_check(nullptr, nullptr) ? 1 : -1;
  }
  if (state < 0) {
    const char* display = std::getenv("DISPLAY");
    reason = display && *display ? std::string("cannot open display ") + display : "no display";
    return false;
  }
  return true;
}

class Dialog : public ConfigDialogControls {
 public:
  explicit Dialog(const ConfigDialogRequest& request) : request_(request) { build(); }
  ~Dialog() override { close(); }

  ConfigDialogResult run(ConfigDialogState& left) {
    loop_ = g_main_loop_new(nullptr, FALSE);
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
    g_main_loop_run(loop_);
    g_main_loop_unref(loop_);
    loop_ = nullptr;
    if (result_ == ConfigDialogResult::Confirmed) left = left_;
    close();
    return result_;
  }

  // ---- ConfigDialogControls ----
  ConfigDialogState state() const override {
    ConfigDialogState s = request_.initial;
    s.modeSelection = gtk_combo_box_get_active(GTK_COMBO_BOX(modeList_));
    s.multisampleSelection = gtk_combo_box_get_active(GTK_COMBO_BOX(multisampleList_));
    s.fullscreen = checked(ConfigCheck::Fullscreen);
    s.sound = checked(ConfigCheck::Sound);
    s.alwaysOnTop = checked(ConfigCheck::AlwaysOnTop);
    s.alternative = checked(ConfigCheck::Alternative);
    return s;
  }
  bool enabled(ConfigCheck box) const override { return gtk_widget_get_sensitive(check(box)); }
  void setChecked(ConfigCheck box, bool on) override {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check(box)), on);
  }
  void selectMode(int index) override { gtk_combo_box_set_active(GTK_COMBO_BOX(modeList_), index); }
  void selectMultisample(int index) override { gtk_combo_box_set_active(GTK_COMBO_BOX(multisampleList_), index); }
  void pressConfirm() override { gtk_button_clicked(GTK_BUTTON(confirmButton_)); }
  void pressCancel() override { gtk_button_clicked(GTK_BUTTON(cancelButton_)); }
  void pressCloseBox() override { gtk_window_close(GTK_WINDOW(window_)); }

 private:
  GtkWidget* check(ConfigCheck box) const { return checks_[static_cast<int>(box)]; }
  bool checked(ConfigCheck box) const { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check(box))); }

  void build() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, request_.caption.c_str());
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(window, TRUE);
    gtk_window_set_modal(window, TRUE);
    GdkPixbuf* icon = toPixbuf(iconPicture());
    if (icon) {
      gtk_window_set_icon(window, icon);
      g_object_unref(icon);
    }

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(column), 10);
    gtk_container_add(GTK_CONTAINER(window_), column);

    GtkWidget* big = pictureWidget(bigPicture());
    gtk_box_pack_start(GTK_BOX(column), framed(big), FALSE, FALSE, 0);

    // The two lists.
    GtkWidget* lists = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(lists), 8);
    modeList_ = gtk_combo_box_text_new();
    for (const auto& text : request_.initial.modeTexts)
      gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(modeList_), text.c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(modeList_), request_.initial.modeSelection);
    multisampleList_ = gtk_combo_box_text_new();
    for (const auto& text : request_.initial.multisampleTexts)
      gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(multisampleList_), text.c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(multisampleList_), request_.initial.multisampleSelection);
    gtk_box_pack_start(GTK_BOX(lists), modeList_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(lists), multisampleList_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), groupBox(lists), FALSE, FALSE, 0);

    // The check boxes beside the small picture.
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget* boxes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_set_border_width(GTK_CONTAINER(boxes), 6);
    const char* labels[4] = {"Fullscreen", "Sound", "Always on Top", "Alternative"};
    const bool initial[4] = {request_.initial.fullscreen, request_.initial.sound, request_.initial.alwaysOnTop,
                             request_.initial.alternative};
    for (int i = 0; i < 4; ++i) {
      checks_[i] = gtk_check_button_new_with_label(labels[i]);
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(checks_[i]), initial[i]);
      gtk_box_pack_start(GTK_BOX(boxes), checks_[i], FALSE, FALSE, 0);
    }
    GtkWidget* checksGroup = groupBox(boxes);
    gtk_widget_set_size_request(checksGroup, kChecksWidth, -1);
    gtk_box_pack_start(GTK_BOX(row), checksGroup, TRUE, TRUE, 0);
    GtkWidget* small = framed(pictureWidget(smallPicture()));
    gtk_widget_set_valign(small, GTK_ALIGN_CENTER);
    gtk_box_pack_end(GTK_BOX(row), small, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), row, FALSE, FALSE, 0);

    // "+" is the default button (Enter), "-" the cancel button (Escape).
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    confirmButton_ = gtk_button_new_with_label("+");
    cancelButton_ = gtk_button_new_with_label("-");
    gtk_widget_set_size_request(confirmButton_, kButtonWidth, -1);
    gtk_widget_set_size_request(cancelButton_, kButtonWidth, -1);
    gtk_box_pack_start(GTK_BOX(buttons), confirmButton_, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(buttons), cancelButton_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), buttons, FALSE, FALSE, 2);
    gtk_style_context_add_class(gtk_widget_get_style_context(confirmButton_), "suggested-action");
    gtk_widget_set_can_default(confirmButton_, TRUE);
    gtk_window_set_default(window, confirmButton_);

    g_signal_connect(confirmButton_, "clicked", G_CALLBACK(&Dialog::onConfirm), this);
    g_signal_connect(cancelButton_, "clicked", G_CALLBACK(&Dialog::onCancel), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(&Dialog::onDelete), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(&Dialog::onKey), this);
    g_signal_connect(window_, "map-event", G_CALLBACK(&Dialog::onMapped), this);
    g_signal_connect(modeList_, "changed", G_CALLBACK(&Dialog::onChange), this);
    g_signal_connect(multisampleList_, "changed", G_CALLBACK(&Dialog::onChange), this);
    for (GtkWidget* box : checks_) g_signal_connect(box, "toggled", G_CALLBACK(&Dialog::onChange), this);
    updateEnabling();
  }

  static GtkWidget* groupBox(GtkWidget* content) {
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_ETCHED_IN);
    gtk_container_add(GTK_CONTAINER(frame), content);
    return frame;
  }

  static GtkWidget* framed(GtkWidget* picture) {
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(frame), picture);
    gtk_widget_set_halign(frame, GTK_ALIGN_CENTER);
    return frame;
  }

  // Every change of any control re-evaluates whether "Always on Top" is usable.
  void updateEnabling() {
    if (!request_.alwaysOnTopEnabled) return;
    gtk_widget_set_sensitive(check(ConfigCheck::AlwaysOnTop), request_.alwaysOnTopEnabled(state()));
  }

  void finish(ConfigDialogResult result) {
    if (!loop_ || done_) return;
    done_ = true;
    result_ = result;
    if (result == ConfigDialogResult::Confirmed) left_ = state();
    g_main_loop_quit(loop_);
  }

  // Destroys the window and lets the display catch up before anyone else
  // opens a window on it.
  void close() {
    if (idleSource_) {
      g_source_remove(idleSource_);
      idleSource_ = 0;
    }
    if (!window_) return;
    gtk_widget_destroy(window_);
    window_ = nullptr;
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    if (GdkDisplay* display = gdk_display_get_default()) {
      gdk_display_flush(display);
      gdk_display_sync(display);
    }
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }

  static void onConfirm(GtkWidget*, gpointer self) {
    static_cast<Dialog*>(self)->finish(ConfigDialogResult::Confirmed);
  }
  static void onCancel(GtkWidget*, gpointer self) { static_cast<Dialog*>(self)->finish(ConfigDialogResult::Cancelled); }
  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    // The close box behaves like "-"; the window is destroyed by close().
    static_cast<Dialog*>(self)->finish(ConfigDialogResult::Cancelled);
    return TRUE;
  }
  static void onChange(GtkWidget*, gpointer self) { static_cast<Dialog*>(self)->updateEnabling(); }

  static gboolean onKey(GtkWidget* window, GdkEventKey* event, gpointer selfPointer) {
    Dialog* self = static_cast<Dialog*>(selfPointer);
    switch (event->keyval) {
      case GDK_KEY_Escape:
        self->finish(ConfigDialogResult::Cancelled);
        return TRUE;
      case GDK_KEY_Return:
      case GDK_KEY_KP_Enter:
      case GDK_KEY_ISO_Enter:
        // Enter works the default button "+", unless the focus is on "-",
        // which Enter then presses instead.
        self->finish(gtk_window_get_focus(GTK_WINDOW(window)) == self->cancelButton_
                         ? ConfigDialogResult::Cancelled
                         : ConfigDialogResult::Confirmed);
        return TRUE;
      default:
        return FALSE;
    }
  }

  // The scripted user starts once the window is on screen.
  static gboolean onMapped(GtkWidget*, GdkEvent*, gpointer selfPointer) {
    Dialog* self = static_cast<Dialog*>(selfPointer);
    if (self->request_.scriptedUser && !self->scriptStarted_) {
      self->scriptStarted_ = true;
      self->idleSource_ = g_idle_add(&Dialog::onIdle, self);
    }
    return FALSE;
  }

  static gboolean onIdle(gpointer selfPointer) {
    Dialog* self = static_cast<Dialog*>(selfPointer);
    self->idleSource_ = 0;
    self->request_.scriptedUser(*self);
    self->finish(ConfigDialogResult::Cancelled);
    return G_SOURCE_REMOVE;
  }

  const ConfigDialogRequest& request_;
  GtkWidget* window_ = nullptr;
  GtkWidget* modeList_ = nullptr;
  GtkWidget* multisampleList_ = nullptr;
  GtkWidget* checks_[4] = {};
  GtkWidget* confirmButton_ = nullptr;
  GtkWidget* cancelButton_ = nullptr;
  GMainLoop* loop_ = nullptr;
  bool done_ = false;
  bool scriptStarted_ = false;
  guint idleSource_ = 0;
  ConfigDialogResult result_ = ConfigDialogResult::Cancelled;
  ConfigDialogState left_;
};

}  // namespace

ConfigDialogResult runConfigDialog(const ConfigDialogRequest& request, ConfigDialogState& left, std::string& reason) {
  if (!startToolkit(reason)) return ConfigDialogResult::CannotShow;
  Dialog dialog(request);
  return dialog.run(left);
}

}  // namespace platform
