#pragma once

// A window and its controls as plain state. Nothing here draws: whoever shows a form reads the tree and writes the
// user's answers back into it. A tree belongs to one thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kmr::platform {

using TColor = std::uint32_t;  // 0x00BBGGRR

constexpr TColor Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) { return red | green << 8 | blue << 16; }

enum class TAlign { kNone, kTop, kBottom, kClient };

struct TFont {
  std::string Name = "Tahoma";
  int Size = 8;  // points
  bool Bold = false;
};

class TControl {
 public:
  explicit TControl(int height = 0) : Height(height) {}
  virtual ~TControl() = default;

  std::string Name;
  std::string Text;  // a caption, or what the user has typed
  int Top = 0;       // pixels
  int Width = 0;
  int Height;
  int TabOrder = 0;
  TAlign Align = TAlign::kNone;
  TColor Color = Rgb(255, 255, 255);
  TFont Font;
  bool Visible = true;

  // Whether the control stands on a design surface. Setting it sets the children too.
  bool Designing() const { return designing_; }
  void SetDesigning(bool designing);

  // Makes a child, which this control owns.
  template <class T, class... Args>
  T& Add(Args&&... args) {
    return static_cast<T&>(*controls_.emplace_back(std::make_unique<T>(std::forward<Args>(args)...)));
  }

  // The children, in the order in which they were added.
  const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }

  // The first control of that name, in any case, below this one; null when there is none.
  TControl* FindControl(std::string_view name) const;

 private:
  std::vector<std::unique_ptr<TControl>> controls_;
  bool designing_ = false;
};

struct TLabel : TControl {
  TLabel() : TControl(13) {}
};

struct TEdit : TControl {
  TEdit() : TControl(21) {}

  char PasswordChar = '\0';  // when set, what is shown for each character
};

struct TMemo : TControl {
  TMemo() : TControl(89) {}

  bool ScrollBars = false;
};

struct TCheckBox : TControl {
  TCheckBox() : TControl(17) {}

  bool Checked = false;
};

struct TPanel : TControl {};

// Its Width and Height are those of the client area.
struct TForm : TControl {};

}  // namespace kmr::platform
