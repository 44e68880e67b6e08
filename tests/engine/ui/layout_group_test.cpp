// Layout groups: children placed in a row or column with spacing, padding and alignment,
// sized when the group controls them, and content sized to fit, wrapped text included.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "engine/text/text_generator.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/layout_group.h"
#include "ui_scene.h"

namespace {

using engine::Rect;
using engine::RectTransform;
using engine::TextAnchor;
using engine::Vector2;

/// The child's rectangle measured from its parent's bottom-left corner (parents here have
/// their pivot there).
Rect InParent(const RectTransform* child) {
  const Rect r = child->Rect();
  const engine::Vector3 p = child->GetTransform()->LocalPosition();
  return Rect{p.x + r.x, p.y + r.y, r.width, r.height};
}

void ExpectLaidOutRect(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.width, expected.width, 1e-3f);
  EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

/// A 400 × 100 row with padding left 10, right 20, top 5, bottom 15 and spacing 8, holding
/// children of 50 × 30, 60 × 40 and 70 × 20.
class LayoutGroupTest : public ::testing::Test {
 protected:
  LayoutGroupTest() {
    canvas = scene.MakeCanvas();
    row = scene.MakeRect("Row", canvas, {0, 0, 400, 100});
    group = row->GetGameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    group->SetPadding({10, 20, 5, 15});
    group->SetSpacing(8);
    children[0] = scene.MakeRect("A", row, {0, 0, 50, 30});
    children[1] = scene.MakeRect("B", row, {0, 0, 60, 40});
    children[2] = scene.MakeRect("C", row, {0, 0, 70, 20});
  }

  test::UiScene scene;
  engine::Canvas* canvas = nullptr;
  RectTransform* row = nullptr;
  engine::HorizontalLayoutGroup* group = nullptr;
  std::array<RectTransform*, 3> children{};
};

struct RowCase {
  std::string name;
  TextAnchor alignment;
  bool control;  // width and height
  bool expand;   // width and height
  std::array<Rect, 3> expected;
};

class LayoutGroupRowTest : public LayoutGroupTest,
                           public ::testing::WithParamInterface<RowCase> {};

TEST_P(LayoutGroupRowTest, PlacesChildren) {
  const RowCase& c = GetParam();
  group->SetChildAlignment(c.alignment);
  group->SetChildControlWidth(c.control);
  group->SetChildControlHeight(c.control);
  group->SetChildForceExpandWidth(c.expand);
  group->SetChildForceExpandHeight(c.expand);
  scene.Driver().RunFrame();
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ExpectLaidOutRect(InParent(children[i]), c.expected[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutGroupRowTest,
    ::testing::Values(
        // Own sizes, packed from the top-left inside the padding.
        RowCase{"UpperLeft", TextAnchor::UpperLeft, false, false,
                {Rect{10, 65, 50, 30}, Rect{68, 55, 60, 40}, Rect{136, 75, 70, 20}}},
        // The packed row (226 wide with padding) centred; each child centred in the inner
        // height (15..95).
        RowCase{"MiddleCenter", TextAnchor::MiddleCenter, false, false,
                {Rect{97, 40, 50, 30}, Rect{155, 35, 60, 40}, Rect{223, 45, 70, 20}}},
        // Own sizes in widened slots: each slot gets its child's width plus a third of the
        // leftover 174; children sit at their slot's right and the row's bottom.
        RowCase{"LowerRightInExpandedSlots", TextAnchor::LowerRight, false, true,
                {Rect{10 + 58, 15, 50, 30}, Rect{126 + 58, 15, 60, 40},
                 Rect{252 + 58, 15, 70, 20}}},
        // Sized by the group: nothing prefers a size, so the flexible space is split evenly
        // and the inner height is filled.
        RowCase{"ControlledAndExpanded", TextAnchor::UpperLeft, true, true,
                {Rect{10, 15, 118, 80}, Rect{136, 15, 118, 80}, Rect{262, 15, 118, 80}}}),
    [](const ::testing::TestParamInfo<RowCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(LayoutGroupTest, LayoutElementsShareMinimumPreferredAndFlexibleSpace) {
  group->SetChildControlWidth(true);
  group->SetChildForceExpandWidth(false);
  const auto element = [](RectTransform* rect) {
    return rect->GetGameObject()->AddComponent<engine::LayoutElement>();
  };
  auto* fixed = element(children[0]);
  fixed->SetPreferredWidth(100);
  auto* flexible = element(children[1]);
  flexible->SetPreferredWidth(50);
  flexible->SetFlexibleWidth(1);
  element(children[2])->SetIgnoreLayout(true);
  scene.Driver().RunFrame();
  // 400 − 30 padding − 8 spacing − 150 preferred = 212 extra, all to the flexible child.
  EXPECT_NEAR(InParent(children[0]).width, 100.0f, 1e-3f);
  EXPECT_NEAR(InParent(children[1]).x, 118.0f, 1e-3f);
  EXPECT_NEAR(InParent(children[1]).width, 262.0f, 1e-3f);
  ExpectLaidOutRect(InParent(children[2]), {0, 0, 70, 20});  // left where it was

  // Too little room: preferred sizes shrink towards the minimums.
  fixed->SetMinWidth(20);
  flexible->SetMinWidth(10);
  row->SetSizeDelta(Vector2(30 + 8 + 30 + 60, 100));  // halfway between min and preferred
  scene.Driver().RunFrame();
  EXPECT_NEAR(InParent(children[0]).width, 60.0f, 1e-3f);
  EXPECT_NEAR(InParent(children[1]).width, 30.0f, 1e-3f);
}

TEST_F(LayoutGroupTest, ContentSizeFitterGrowsTheRowWithItsChildren) {
  auto* fitter = row->GetGameObject()->AddComponent<engine::ContentSizeFitter>();
  fitter->SetHorizontalFit(engine::FitMode::PreferredSize);
  scene.Ui().ForceRebuildLayoutImmediate(*row);
  EXPECT_NEAR(row->Rect().width, 226.0f, 1e-3f);
  const float left = InParent(row).x;

  scene.MakeRect("D", row, {0, 0, 100, 10});
  scene.Ui().ForceRebuildLayoutImmediate(*row);
  EXPECT_NEAR(row->Rect().width, 226.0f + 8.0f + 100.0f, 1e-3f);
  EXPECT_NEAR(InParent(row).x, left, 1e-3f);  // grows to the right of its pivot
}

TEST(VerticalLayoutGroup, StacksChildrenTopToBottom) {
  test::UiScene scene;
  engine::Canvas* canvas = scene.MakeCanvas();
  RectTransform* column = scene.MakeRect("Column", canvas, {0, 0, 100, 300});
  auto* group = column->GetGameObject()->AddComponent<engine::VerticalLayoutGroup>();
  group->SetPadding({4, 6, 10, 0});
  group->SetSpacing(5);
  group->SetChildForceExpandHeight(false);
  group->SetChildForceExpandWidth(false);
  RectTransform* first = scene.MakeRect("First", column, {0, 0, 80, 40});
  RectTransform* second = scene.MakeRect("Second", column, {0, 0, 60, 20});
  scene.Driver().RunFrame();
  ExpectLaidOutRect(InParent(first), {4, 300 - 10 - 40, 80, 40});
  ExpectLaidOutRect(InParent(second), {4, 300 - 10 - 40 - 5 - 20, 60, 20});
}

/// The lowest point of a label's glyphs, in its rectangle's space.
float LowestGlyph(const engine::Label& label) {
  float lowest = label.GetRectTransform()->Rect().YMax();
  for (const engine::UiVertex& vertex : label.LocalMesh().vertices) {
    lowest = std::min(lowest, vertex.position.y);
  }
  return lowest;
}

struct WrapCase {
  std::string name;
  bool inColumn;  // in a fitted column that controls its children, or fitted on its own
};

void PrintTo(const WrapCase& wrapCase, std::ostream* out) { *out << wrapCase.name; }

class WrappingLabelLayout : public ::testing::TestWithParam<WrapCase> {};

// A wrapping label sized by layout is as tall as its text wrapped at the width it is given,
// so the text stays inside it, and the size holds from the first frame on.
TEST_P(WrappingLabelLayout, IsAsTallAsItsWrappedLines) {
  test::UiScene scene;
  engine::Canvas* canvas = scene.MakeCanvas();
  RectTransform* column = scene.MakeRect("Column", canvas, {0, 0, 220, 10});
  engine::Label* label = nullptr;
  if (GetParam().inColumn) {
    auto* group = column->GetGameObject()->AddComponent<engine::VerticalLayoutGroup>();
    group->SetPadding({10, 10, 6, 4});
    group->SetChildControlWidth(true);
    group->SetChildControlHeight(true);
    group->SetChildForceExpandHeight(false);
    column->GetGameObject()->AddComponent<engine::ContentSizeFitter>()->SetVerticalFit(
        engine::FitMode::PreferredSize);
    // Far wider than the column will make it: measured at this width it would be one line.
    label = scene.Make<engine::Label>("Hint", column, {0, 0, 2000, 10});
  } else {
    label = column->GetGameObject()->AddComponent<engine::Label>();
    column->GetGameObject()->AddComponent<engine::ContentSizeFitter>()->SetVerticalFit(
        engine::FitMode::PreferredSize);
  }
  label->SetFontSize(30.0f);
  label->SetText("Match four tiles in a line to earn a bomb that clears its row");
  label->SetWordWrap(false);
  const float lineHeight = label->PreferredSize().y;
  label->SetWordWrap(true);

  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    scene.Driver().RunFrame();
    const Rect rect = label->GetRectTransform()->Rect();
    EXPECT_NEAR(rect.width, GetParam().inColumn ? 200.0f : 220.0f, 1e-3f);
    EXPECT_GE(rect.height, 3.0f * lineHeight - 1e-3f) << "the text needs three lines or more";
    EXPECT_GE(LowestGlyph(*label), rect.y - 1e-3f) << "the text overflows the label";
    EXPECT_LT(LowestGlyph(*label), rect.y + lineHeight) << "the label is taller than its text";
    if (GetParam().inColumn) {
      EXPECT_NEAR(column->Rect().height, rect.height + 10.0f, 1e-3f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WrappingLabelLayout,
                         ::testing::Values(WrapCase{"FittedLabel", false},
                                           WrapCase{"FittedColumn", true}),
                         [](const ::testing::TestParamInfo<WrapCase>& caseInfo) {
                           return caseInfo.param.name;
                         });

}  // namespace
