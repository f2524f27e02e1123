// The list box as the operator uses it: keys, typing, double clicks, and what the screen shows of
// its entries as code adds, removes and clears them.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <vector>

#include "operator.h"
#include "platform/controls.h"

namespace {

// Each test gets a fresh form holding List1 and a record of every Click, noted by the index
// selected when it ran.
class ListBoxTest : public testing::Test {
protected:
    void SetUp() override {
        List1.create(form, "List1", {120, 120, 2400, 1500});
        // onClick stores listIndex() at the moment of each Click, so clicks lists the picks in
        // order.
        List1.onClick = [this] { clicks.push_back(List1.listIndex()); };
    }
    // The only control takes the focus, which picks nothing.
    void show() {
        // clicks is cleared first, so the assertion below sees only what showing caused.
        clicks.clear();
        ASSERT_TRUE(showAndExpose(form.window()));
        ASSERT_TRUE(clicks.empty()) << "the focus picked an entry";
    }

    // The tests reach the underlying QListView to drive it and to inspect what it shows.
    QListView* view() const { return static_cast<QListView*>(List1.widget()); }
    // The rows the view shows, as its model gives them.
    QStringList shown() const {
        QStringList rows;
        const QAbstractItemModel* m = view()->model();
        for (int r = 0; r < m->rowCount(); ++r) rows << m->index(r, 0).data().toString();
        return rows;
    }
    // The row the view marks as current and selected, or -1.
    int shownSelection() const {
        // Returns a code instead of a row when the view's marks disagree: -2 for several selected
        // rows, -3 for a current row with none selected, -4 for a selected row that is not
        // current. A mismatch can therefore never pass as a row.
        const QModelIndexList selected = view()->selectionModel()->selectedIndexes();
        if (selected.size() > 1) return -2;
        const int current = view()->currentIndex().row();
        if (selected.isEmpty()) return current == -1 ? -1 : -3;
        return selected.first().row() == current ? current : -4;
    }
    // The row's rectangle in viewport coordinates, where mouse clicks are aimed.
    QRect rowRect(int row) const { return view()->visualRect(view()->model()->index(row, 0)); }

    ScriptedScope services;
    ui::Form form{"Lists"};
    ui::ListBox List1;
    std::vector<int> clicks;
};

TEST_F(ListBoxTest, KeysStepTheSelectionAndEachStepRunsClickOnce) {
    List1.addItems({"Алматы", "Астана", "Шымкент", "Караганда", "Актобе"});
    show();
    ASSERT_EQ(List1.listIndex(), -1);
    struct Step {
        Qt::Key key;
        int index;
    };
    // Down with nothing picked picks the first entry; Up at the top stays there and runs nothing.
    const Step steps[] = {{Qt::Key_Down, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_End, 4},
                          {Qt::Key_Up, 3},   {Qt::Key_Home, 0}, {Qt::Key_Up, 0}};
    std::vector<int> expected;
    for (const Step& s : steps) {
        QTest::keyClick(view(), s.key);
        // A step that leaves the index where it was adds no click. The picks run 0, 1, 2, 4, 3, 0,
        // and the final Up at 0 adds nothing.
        if (expected.empty() || expected.back() != s.index) expected.push_back(s.index);
        EXPECT_EQ(List1.listIndex(), s.index) << s.key;
        EXPECT_EQ(shownSelection(), s.index) << s.key;
        EXPECT_EQ(clicks, expected) << s.key;
    }
    EXPECT_EQ(List1.text(), "Алматы");
}

// Qt makes an entry current as the focus comes into the list by Tab or Shift+Tab (or with its window,
// as show() finds): that is no pick. The arrow keys and the mouse pick after it as ever, from ListIndex.
TEST_F(ListBoxTest, TheFocusComingInPicksNothingAndAKeyOrAClickAfterItPicks) {
    ui::TextBox Text1;
    // A second control, which holds the focus before it moves into the list.
    Text1.create(form, "Text1", {120, 1800, 2400, 285});
    QWidget* box = Text1.widget();
    struct Case {
        const char* what;
        int selected;  // before the focus comes in
        std::function<void()> focusIn;
        std::function<void()> pick;
        int picked;
    };
    // The third case starts with entry 1 picked, so Down moves to 2 rather than to the first
    // entry.
    const Case cases[] = {
        {"Tab, then Down", -1, [box] { QTest::keyClick(box, Qt::Key_Tab); },
         [this] { QTest::keyClick(view(), Qt::Key_Down); }, 0},
        {"Shift+Tab, then a click", -1, [box] { QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier); },
         [this] { QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, rowRect(2).center()); }, 2},
        {"Tab onto a picked entry, then Down", 1, [box] { QTest::keyClick(box, Qt::Key_Tab); },
         [this] { QTest::keyClick(view(), Qt::Key_Down); }, 2},
    };
    List1.addItems({"Белый интерактив скин", "Желтый скин", "Основной скин", "Темный скин"});
    show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The selection is set by code, which runs no Click, before the focus moves.
        List1.setListIndex(c.selected);
        box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        clicks.clear();
        // Moving the focus in runs no Click and leaves both the index and the view's marks as they
        // were.
        c.focusIn();
        ASSERT_TRUE(view()->hasFocus());
        EXPECT_TRUE(clicks.empty());
        EXPECT_EQ(List1.listIndex(), c.selected);
        EXPECT_EQ(shownSelection(), c.selected);
        c.pick();
        EXPECT_EQ(clicks, std::vector<int>{c.picked});
        EXPECT_EQ(List1.listIndex(), c.picked);
        EXPECT_EQ(shownSelection(), c.picked);
    }
}

TEST_F(ListBoxTest, ATypedLetterPicksTheNextEntryStartingWithIt) {
    List1.addItems({"Алматы", "Астана", "Шымкент", "Караганда", "Актобе"});
    show();
    typeText(view(), "ш");
    EXPECT_EQ(List1.text(), "Шымкент");
    EXPECT_EQ(clicks, std::vector<int>{2});
    // The search's memory of typed letters runs out between these: each is a fresh first letter.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    typeText(view(), "А");
    // Searching on from Шымкент at 2, Караганда is passed over, and Актобе at 4 is the next entry
    // starting with А or а.
    EXPECT_EQ(List1.text(), "Актобе") << "the next one after the selection, letter case aside";
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    typeText(view(), "а");
    // Nothing after 4 starts with а, so the search wraps round to Алматы at 0.
    EXPECT_EQ(List1.text(), "Алматы") << "and round to the top";
}

TEST_F(ListBoxTest, TheOperatorCannotEditAnEntry) {
    List1.addItems({"one", "two"});
    show();
    // Editing would show a QLineEdit on the viewport. None may appear.
    const auto editing = [this] { return !view()->viewport()->findChildren<QLineEdit*>().isEmpty(); };
    const QPoint at = rowRect(1).center();
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at);
    // The first click picks row 1. The double click on it must not open an editor.
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(editing()) << "after a double click";
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_F2);
    EXPECT_FALSE(editing()) << "after F2";
    // Typed text and Return, with no editor open, leave the entries as they were.
    typeText(view(), "x");
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(List1.items(), QStringList({"one", "two"}));
    EXPECT_EQ(shown(), QStringList({"one", "two"}));
    // The pick made by the click survives the keys.
    EXPECT_EQ(List1.listIndex(), 1);
}

TEST_F(ListBoxTest, CodeChangesToTheEntriesShowAtOnceAndRunNothing) {
    struct Case {
        const char* what;
        QStringList before;
        int selected;
        std::function<void(ui::ListBox&)> change;
        QStringList after;
        int selectedAfter;
    };
    // Removing the selected entry leaves nothing selected. Removing one above it moves the index
    // with its entry, from 2 to 1. Clearing drops the selection, and filling the list again does
    // not bring it back.
    const Case cases[] = {
        {"add to the end", {"a", "b"}, 1, [](ui::ListBox& l) { l.addItem("c"); }, {"a", "b", "c"}, 1},
        {"add a whole list",
         {"a"},
         0,
         [](ui::ListBox& l) {
             l.addItems({"b", "c"});
         },
         {"a", "b", "c"},
         0},
        {"add an empty list", {"a"}, 0, [](ui::ListBox& l) { l.addItems({}); }, {"a"}, 0},
        {"remove the selected", {"a", "b", "c"}, 1, [](ui::ListBox& l) { l.removeItem(1); }, {"a", "c"}, -1},
        {"remove one above it", {"a", "b", "c"}, 2, [](ui::ListBox& l) { l.removeItem(0); }, {"b", "c"}, 1},
        {"remove one below it", {"a", "b", "c"}, 0, [](ui::ListBox& l) { l.removeItem(2); }, {"a", "b"}, 0},
        {"remove the last one", {"a"}, 0, [](ui::ListBox& l) { l.removeItem(0); }, {}, -1},
        {"clear", {"a", "b"}, 1, [](ui::ListBox& l) { l.clear(); }, {}, -1},
        {"clear and fill again",
         {"a", "b"},
         1,
         [](ui::ListBox& l) {
             l.clear();
             l.addItems({"x", "y", "z"});
         },
         {"x", "y", "z"},
         -1},
        {"duplicates stay",
         {"a"},
         -1,
         [](ui::ListBox& l) {
             l.addItems({"a", "A"});
         },
         {"a", "a", "A"},
         -1},
    };
    show();
    for (const Case& c : cases) {
        // Each case starts from a cleared list, so earlier cases leave nothing behind.
        List1.clear();
        List1.addItems(c.before);
        List1.setListIndex(c.selected);
        clicks.clear();
        c.change(List1);
        EXPECT_EQ(List1.items(), c.after) << c.what;
        EXPECT_EQ(shown(), c.after) << c.what;
        EXPECT_EQ(List1.listCount(), c.after.size()) << c.what;
        EXPECT_EQ(List1.listIndex(), c.selectedAfter) << c.what;
        EXPECT_EQ(shownSelection(), c.selectedAfter) << c.what;
        EXPECT_TRUE(clicks.empty()) << c.what;
    }
}

TEST_F(ListBoxTest, ASortedListPutsEachEntryInItsPlaceAndTheSelectionFollowsItsEntry) {
    // Sorting is switched on before any entry, so every add goes to its sorted place.
    List1.setSorted(true);
    List1.addItems({"Темный", "белый", "Основной"});
    // The entries sort as белый, Основной, Темный, so index 1 is Основной.
    List1.setListIndex(1);  // "Основной"
    show();
    List1.addItem("Желтый");
    List1.addItems({"альфа", "Белый", "яркий"});
    // Order ignores letter case. Of белый and Белый, the one added earlier stays first.
    const QStringList expected = {"альфа", "белый", "Белый", "Желтый", "Основной", "Темный", "яркий"};
    EXPECT_EQ(List1.items(), expected) << "an equal entry goes after the ones already there";
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(List1.text(), "Основной");
    // Основной moved from 1 to 4 as entries were added before it, and the selection moved with it.
    EXPECT_EQ(shownSelection(), 4);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ListBoxTest, AListFilledWhileHiddenShowsItsEntriesAndSelectionWhenShown) {
    // The list is filled and changed before the form is ever shown.
    List1.addItems({"one", "two", "three"});
    List1.addItem("four");
    List1.removeItem(0);
    // After the removal, index 1 is three.
    List1.setListIndex(1);
    clicks.clear();
    ASSERT_TRUE(showAndExpose(form.window()));
    EXPECT_EQ(shown(), QStringList({"two", "three", "four"}));
    EXPECT_EQ(shownSelection(), 1);
    EXPECT_TRUE(clicks.empty()) << "showing is no pick";
    // A click on row 2, four, picks as usual after showing.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, rowRect(2).center());
    EXPECT_EQ(List1.text(), "four");
    EXPECT_EQ(clicks, std::vector<int>{2});
}

TEST_F(ListBoxTest, AnEntryPickedWhileHiddenIsInSightWhenTheListIsShown) {
    QStringList many;
    // 500 entries, so row 400 lies far below what the viewport shows at first.
    for (int i = 0; i < 500; ++i) many << QStringLiteral("Колледж %1").arg(i);
    List1.addItems(many);
    List1.setListIndex(400);
    show();
    EXPECT_TRUE(view()->viewport()->rect().contains(rowRect(400))) << "scrolled to it";
    EXPECT_EQ(shownSelection(), 400);
}

TEST_F(ListBoxTest, APrintedListShowsItsEntriesWhetherItWasShownOrNot) {
    const auto printed = [this] {
        // A page the size of the widget in pixels. The painter shrinks by kTwipsPerPixel, so the
        // coordinates that print gives in twips fall on the page's pixels.
        QImage page(List1.widget()->size(), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        p.scale(1.0 / ui::kTwipsPerPixel, 1.0 / ui::kTwipsPerPixel);
        List1.print(p);
        return page;
    };
    // The empty list's picture is the baseline that the filled one must differ from.
    const QImage empty = printed();
    List1.addItems({"Алматы", "Астана", "Шымкент"});
    const QImage neverShown = printed();
    EXPECT_NE(neverShown, empty);
    // The focus would mark an entry: the picture is compared without it.
    view()->setFocusPolicy(Qt::NoFocus);
    show();
    // After showing, the picture must be the same as before the list was ever shown.
    EXPECT_EQ(printed(), neverShown);
}

TEST_F(ListBoxTest, ManyEntriesAreAllThereAndTheLastCanBeScrolledToAndPicked) {
    QStringList many;
    for (int i = 0; i < 5000; ++i) many << QStringLiteral("Организация образования номер %1").arg(i);
    List1.addItems(many);
    show();
    EXPECT_EQ(shown(), many);
    // Scrolled first, so the last row lies in the viewport where the click lands.
    view()->scrollTo(view()->model()->index(4999, 0));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, rowRect(4999).center());
    EXPECT_EQ(List1.listIndex(), 4999);
    EXPECT_EQ(clicks, std::vector<int>{4999});
}

TEST_F(ListBoxTest, ALongEntryGetsNoHorizontalScrollBar) {
    List1.addItems({QString(300, 'W'), "short"});
    show();
    // The policy is also checked, so the bar stays off for any later entry, not just this one.
    EXPECT_FALSE(view()->horizontalScrollBar()->isVisible());
    EXPECT_EQ(view()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// The view measures and paints what it is given in full: a list file of one huge line would cost
// minutes and gigabytes. It is given the entry's beginning, more than a row shows, and every entry
// takes one row, a line feed inside it included; the list itself keeps each entry whole.
TEST_F(ListBoxTest, AHugeEntryIsShownByItsBeginningAndEveryEntryTakesOneRow) {
    const QString huge = QString(1'000'000, u'W');
    // A letter outside the basic plane right at the cut.
    const QString astral = QString(4095, u'a') + QStringLiteral("\U0001F600") + QString(10, u'b');
    // A short entry, a million-character one, one with a line feed, the case with the letter
    // outside the basic plane, and another short one.
    List1.addItems({"Алматы", huge, "одна\nдве", astral, "Астана"});
    show();
    const QStringList rows = shown();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], "Алматы");
    // The huge entry is shown by a prefix of at least 1000 and at most 4096 characters.
    EXPECT_LE(rows[1].size(), 4096);
    EXPECT_GE(rows[1].size(), 1000);
    EXPECT_TRUE(huge.startsWith(rows[1]));
    // The letter's surrogate pair takes positions 4095 and 4096, so a cut at 4096 would split it.
    // The row stops before the pair, at 4095 characters.
    EXPECT_EQ(rows[3].size(), 4095);
    EXPECT_TRUE(astral.startsWith(rows[3]));
    // The list keeps the whole entry. Only the view gets the prefix.
    EXPECT_EQ(List1.list(1), huge);
    List1.setListIndex(1);
    EXPECT_EQ(List1.text(), huge);
    // Every row, the one with the line feed and the cut ones included, is as tall as the first.
    for (int r = 1; r < 5; ++r) EXPECT_EQ(rowRect(r).height(), rowRect(0).height()) << "row " << r;
}

}  // namespace
