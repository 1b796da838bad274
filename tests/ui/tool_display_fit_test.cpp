// The tool display's parameter list in a font wider than the built-in one (as the window's fonts
// are): its columns grow with the texts, so that no digit of a value is cut at a column's edge or
// drawn over by the next column. Through the real start-up: the list of the example's tool 1 (a
// face mill with its holder), opened by its menu command.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "block_startup.h"
#include "platform/canvas.h"
#include "resources/command_ids.h"
#include "ui/wiring.h"

namespace kx {
namespace {

using platform::PixelRect;

// Every character 8 pixels wide, 13 high (the built-in font has 6 x 9); what is drawn is kept.
struct Drawn {
    int x;
    PixelRect clip;
    std::string text;
};
std::vector<Drawn> g_drawn;

constexpr int kGlyph = 8;
void MeasureWide(std::string_view text, int* width, int* height) {
    *width = static_cast<int>(text.size()) * kGlyph;
    *height = 13;
}
void DrawWide(platform::Surface&, const PixelRect& clip, int x, int, std::string_view text,
              platform::Colour) {
    g_drawn.push_back({x, clip, std::string(text)});
}
constexpr platform::TextBackend kWideText{DrawWide, MeasureWide};

class WideTextHeadless : public platform::HeadlessBackend {
  public:
    const platform::TextBackend& Text() override { return kWideText; }
};

class ToolListFit : public test::BlockStartupTest {
  protected:
    void SetUp() override {
        BlockStartupTest::SetUp();
        backend_ = std::make_unique<WideTextHeadless>();
        platform::SetHostBackend(backend_.get());
        g_drawn.clear();
    }
    void TearDown() override {
        g_drawn.clear();
        BlockStartupTest::TearDown();
    }
};

bool IsValueRow(const std::string& text) {
    return text.size() > 7 && text.find('=') != std::string::npos && text.find('.') != std::string::npos;
}

TEST_F(ToolListFit, EveryValueOfTheListShowsWhole) {
    backend_->AddScript("command " + std::to_string(IDM_TOOL_DISPLAY) + "\nclose\n");
    InstallServices();
    ASSERT_EQ(StartOnBlock("[Define]\nSOUND=OFF\n"), 0);
    EXPECT_TRUE(backend_->ScriptErrors().empty());

    // The rows of the list: "Dia =  50.00" and the like in the first column, "D1= 50.00" and
    // the like of the holder in the second, right of it.
    std::vector<Drawn> rows;
    for (const Drawn& d : g_drawn)
        if (IsValueRow(d.text)) rows.push_back(d);
    ASSERT_FALSE(rows.empty());
    int firstX = rows[0].x, secondX = rows[0].x;
    for (const Drawn& d : rows) {
        firstX = std::min(firstX, d.x);
        secondX = std::max(secondX, d.x);
    }
    bool dia = false, holder = false;
    for (const Drawn& d : rows) {
        dia = dia || d.text.starts_with("Dia ") || d.text.starts_with("直径");
        holder = holder || d.text.starts_with("D1=");
        const int end = d.x + static_cast<int>(d.text.size()) * kGlyph;
        // Inside its pane: the clip is the pane's inside.
        EXPECT_LE(end, d.clip.right) << d.text;
        // Clear of the second column's pane (its text starts 3 pixels inside it).
        if (d.x == firstX && secondX > firstX) {
            EXPECT_LT(end, secondX - 3) << d.text;
        }
    }
    EXPECT_TRUE(dia);
    EXPECT_TRUE(holder);
    EXPECT_GT(secondX, firstX);
}

}  // namespace
}  // namespace kx
