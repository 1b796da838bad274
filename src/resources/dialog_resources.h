#pragma once
// The dialog templates: per dialog its controls with their ids, the Japanese texts the template
// carries and the English twins the dialog sets when it opens in English. The layout (places and
// sizes) is ours; ids, texts, groups and tab order are the dialogs' own.

#include <array>
#include <cstddef>
#include <span>

#include "platform/dialog.h"

namespace kx::resources {

// A control's English text.
struct EnglishText {
    int id = 0;
    const char* text = "";
};

struct DialogResource {
    platform::DialogTemplate dialog;
    const char* englishCaption = "";
    std::span<const EnglishText> english;
};

// The template of a dialog number; null when there is none.
const DialogResource* FindDialogResource(int id);

// The families, each in a file of its own.
std::span<const DialogResource> DefinitionDialogResources();  // 139, 148, 155, 275
std::span<const DialogResource> EditDialogResources();        // 137, 159, 201, 216, 219, 220, 223, 224, 235, 271-274
std::span<const DialogResource> RunDialogResources();         // 227, 234, 236, 263
std::span<const DialogResource> DisplayDialogResources();     // 127, 162, 207, 217, 218
std::span<const DialogResource> InfoDialogResources();        // 103, 225

// ---- writing templates ------------------------------------------------------------------------

using platform::ControlKind;
using platform::ControlTemplate;

constexpr int kLineHeight = 24;

constexpr ControlTemplate Label(int id, const char* text, int x, int y, int width, int height = kLineHeight) {
    return {ControlKind::label, id, "", text, x, y, width, height};
}
constexpr ControlTemplate Field(int id, const char* name, int x, int y, int width = 110) {
    return {ControlKind::edit, id, name, "", x, y, width, kLineHeight};
}
// A field with arrows beside it that step its value through the dialog procedure.
constexpr ControlTemplate Stepper(int id, const char* name, int x, int y, int width, int decimals) {
    return {ControlKind::number, id, name, "", x, y, width, kLineHeight, false, -1e12, 1e12, 1.0, decimals};
}
constexpr ControlTemplate Radio(int id, const char* name, int value, const char* text, int x, int y, int width,
                                bool first = false) {
    return {ControlKind::radio, id, name, text, x, y, width, kLineHeight, first, 0.0, 0.0, 1.0, 0, value};
}
constexpr ControlTemplate Check(int id, const char* name, const char* text, int x, int y, int width) {
    return {ControlKind::checkBox, id, name, text, x, y, width, kLineHeight};
}
constexpr ControlTemplate Button(int id, const char* text, int x, int y, int width = 110) {
    return {ControlKind::button, id, "", text, x, y, width, 30};
}
constexpr ControlTemplate OkButton(const char* text, int x, int y, int width = 110) {
    return {ControlKind::defaultButton, 1, "", text, x, y, width, 30};
}
constexpr ControlTemplate Group(int id, const char* text, int x, int y, int width, int height) {
    return {ControlKind::group, id, "", text, x, y, width, height};
}
constexpr ControlTemplate Tabs(int id, const char* name, int x, int y, int width) {
    return {ControlKind::tabs, id, name, "", x, y, width, 30};
}
constexpr ControlTemplate Swatch(int id, const char* name, int x, int y) {
    return {ControlKind::swatch, id, name, "", x, y, 28, kLineHeight};
}

template <typename T, std::size_t A, std::size_t B>
constexpr std::array<T, A + B> Join(const std::array<T, A>& a, const std::array<T, B>& b) {
    std::array<T, A + B> out{};
    for (std::size_t i = 0; i < A; ++i) out[i] = a[i];
    for (std::size_t i = 0; i < B; ++i) out[A + i] = b[i];
    return out;
}

// Labels without an id of their own get one from here up, unique within their dialog.
constexpr int kStaticId = 60000;

}  // namespace kx::resources
