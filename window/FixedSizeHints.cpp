#include "FixedSizeHints.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quennow {
namespace {

constexpr std::uint32_t kHintsFunctions = 1U << 0;
constexpr std::uint32_t kHintsDecorations = 1U << 1;
// In both fields bit 0 means "all but the bits that are set".
constexpr std::uint32_t kAll = 1U << 0;
constexpr std::uint32_t kFunctionResize = 1U << 1;
constexpr std::uint32_t kFunctionMaximize = 1U << 4;
constexpr std::uint32_t kDecorationResizeHandle = 1U << 2;
constexpr std::uint32_t kDecorationMaximize = 1U << 6;

std::uint32_t Without(std::uint32_t field, std::uint32_t bits) {
  return (field & kAll) != 0 ? field | bits : field & ~bits;
}

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

}  // namespace

MotifHints WithoutResizing(MotifHints hints) {
  // A field that was not declared meant "everything": say so explicitly
  // before taking bits out of it.
  if ((hints[0] & kHintsFunctions) == 0) hints[1] = kAll;
  if ((hints[0] & kHintsDecorations) == 0) hints[2] = kAll;
  hints[0] |= kHintsFunctions | kHintsDecorations;
  hints[1] = Without(hints[1], kFunctionResize | kFunctionMaximize);
  hints[2] = Without(hints[2], kDecorationResizeHandle | kDecorationMaximize);
  return hints;
}

void DeclareFixedSize(QWidget& window) {
  // Only the xcb platform draws on the X server: the offscreen platform, for
  // one, offers the same interface without a connection.
  if (QGuiApplication::platformName() != QLatin1String("xcb") || !window.isWindow()) return;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  static constexpr char kName[] = "_MOTIF_WM_HINTS";
  const std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> atom(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr));
  if (!atom) return;
  MotifHints hints{};
  const std::unique_ptr<xcb_get_property_reply_t, FreeDeleter> current(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, id, atom->atom, atom->atom, 0, hints.size()), nullptr));
  if (current && current->format == 32 && xcb_get_property_value_length(current.get()) >= 0) {
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(current.get()));
    std::memcpy(hints.data(), xcb_get_property_value(current.get()), std::min(length, sizeof hints));
  }
  hints = WithoutResizing(hints);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom->atom, atom->atom, 32, hints.size(), hints.data());
  xcb_flush(connection);
}

}  // namespace quennow
