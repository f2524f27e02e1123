// The student picker: "Загрузить данные" lists the students and picks the first, a choice copies
// its own row into six entry controls.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "student_base_fixture.h"

using velmox::BazaVazed;
using velmox::Vazed;

namespace {

// Builds the six values the entry controls must hold once row r is picked, in column order C, D,
// A, B, E, F, each with a leading '#' dropped; so {"#7","#8.5","#1","#2","#2019","#12345"} gives
// {"1","2","7","8.5","2019","12345"}, as the last case expects.
QStringList entriesOf(const StudentRow& r) {
    const auto text = [](const QString& v) { return v.startsWith(u'#') ? v.mid(1) : v; };
    return {text(r[2]), text(r[3]), text(r[0]), text(r[1]), text(r[4]), text(r[5])};
}
}  // namespace

TEST_F(StudentBaseTest, FillListsRowsUpToTheFirstEmptyColumnBAndPicksTheFirstAtOnce) {
    struct Case {
        const char* what;
        std::vector<StudentRow> rows;
        QStringList items;
        QStringList entries;  // after the fill
    };
    // The entry values read from 2.txt at start; with no student to pick, nothing overwrites them.
    const QStringList kept = {"v1", "v2", "v24", "v25", "v3", "v23"};
    // Each item is column A, a blank, then column B, from row 2 on. The list stops at the first
    // row with an empty column B, so kIvanova in row 4 of the third case is never listed. An empty
    // column A still gives an item, " Петровна".
    const Case cases[] = {
        {"three students",
         {kKasymov, kOmirbekova, kIvanova},
         {"Касымов Ерлан Серикович", "Омирбекова Айгерим Бауыржановна", "Иванова Анна Петровна"},
         entriesOf(kKasymov)},
        {"only the heading row", {}, {}, kept},
        {"row 3 without column B ends the list",
         {kKasymov, {"Без отчества", "", "Без", "Отчества", "#2018", "7"}, kIvanova},
         {"Касымов Ерлан Серикович"},
         entriesOf(kKasymov)},
        {"row 3 without column A is listed with a leading blank",
         {kKasymov, {"", "Петровна", "Анна", "Петровна", "#2018", "8"}, kIvanova},
         {"Касымов Ерлан Серикович", " Петровна", "Иванова Анна Петровна"},
         entriesOf(kKasymov)},
        {"numbers in every column are written as their decimal text",
         {{"#7", "#8.5", "#1", "#2", "#2019", "#12345"}},
         {"7 8.5"},
         {"1", "2", "7", "8.5", "2019", "12345"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 2.txt is rewritten for every case, so the heading-only case finds exactly the kept
        // values.
        folder.write("2.txt", crlf(lastValues()));
        writeBase(c.rows);
        Vazed& v = start();
        v.Image1_Click();
        EXPECT_EQ(pickerItems(v), c.items);
        // With no items, value(0) gives an empty string, so the picker's text must be empty as
        // well.
        EXPECT_EQ(v.Combo1.text(), c.items.value(0));
        EXPECT_EQ(pickedEntries(v), c.entries);
        EXPECT_TRUE(v.Combo1.enabled());
        EXPECT_TRUE(services->messages.empty());
        // The field labels show the picked student at once, the shared ones on both halves.
        EXPECT_EQ(v.Label1.caption(), c.entries[0]);
        // Through entriesOf's order, Label1 follows column C, Label24 column A, Label3 and Label26
        // column E, and Label23 and Label44 column F.
        EXPECT_EQ(v.Label24.caption(), c.entries[2]);
        EXPECT_EQ(v.Label3.caption(), c.entries[4]);
        EXPECT_EQ(v.Label26.caption(), c.entries[4]);
        EXPECT_EQ(v.Label23.caption(), c.entries[5]);
        EXPECT_EQ(v.Label44.caption(), c.entries[5]);
        // Both windows are dropped, so the next case's start and fill read the base it has just
        // written instead of the table still loaded.
        ui::discardForm<BazaVazed>();
        ui::discardForm<Vazed>();
    }
}

// A second fill must replace the list, not add to it: after item 2 is picked, the count stays 3
// and item 0 is picked and copied again.
TEST_F(StudentBaseTest, AnotherFillReplacesTheListAndPicksTheFirstStudentAgain) {
    writeBase({kKasymov, kOmirbekova, kIvanova});
    Vazed& v = start();
    v.Image1_Click();
    v.Combo1.setListIndex(2);
    EXPECT_EQ(pickedEntries(v), entriesOf(kIvanova));
    v.Image1_Click();
    EXPECT_EQ(pickerItems(v).size(), 3);
    EXPECT_EQ(v.Combo1.listIndex(), 0);
    EXPECT_EQ(pickedEntries(v), entriesOf(kKasymov));
}

TEST_F(StudentBaseTest, NamesakesEachGiveTheirOwnYearAndNumber) {
    const StudentRow first = {"Ким Анна", "Сергеевна", "Ким Анна", "Сергейқызы", "#2018", "0000001"};
    const StudentRow second = {"Ким Анна", "Сергеевна", "Ким Анна", "Сергейқызы", "#2019", "0000002"};
    const StudentRow lower = {"ким Анна", "Сергеевна", "ким", "Анна", "#2020", "0000003"};
    const StudentRow blank = {"Ким Анна", "Сергеевна ", "Ким", "Анна ", "#2021", "0000004"};
    // Items 0 and 1 have the same text, yet each must copy its own row's year and number. Items 2
    // and 3 differ from them only by letter case or a trailing blank in B, and must not be taken
    // for them.
    writeBase({first, second, lower, blank});
    Vazed& v = start();
    v.show();
    v.Image1_Click();
    EXPECT_EQ(pickedEntries(v), entriesOf(first));
    const std::vector<StudentRow> rows = {first, second, lower, blank};
    // The order moves back and forth, so every pick changes the item and each item is checked
    // after a different one.
    for (int i : {1, 0, 3, 2, 1}) {
        v.Combo1.setListIndex(i);
        EXPECT_EQ(pickedEntries(v), entriesOf(rows[i])) << "item " << i;
    }
    // Chosen with the keyboard, as the operator does.
    auto* box = static_cast<QComboBox*>(v.Combo1.widget());
    box->setFocus();
    v.Combo1.setListIndex(0);
    // Down from item 0 must move to item 1 and copy its row, just as a list choice does.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(v.Combo1.listIndex(), 1);
    EXPECT_EQ(pickedEntries(v), entriesOf(second));
}

TEST_F(StudentBaseTest, AChoiceWhoseRowChangedSinceTheFillIsFoundByItsTextAndTheLastMatchWins) {
    writeBase({kKasymov, kOmirbekova});
    Vazed& v = start();
    v.Image1_Click();
    workbook::Worksheet& sheet = ui::form<BazaVazed>().Spreadsheet1.activeSheet();
    // Row 2 now holds someone else; "Касымов Ерлан Серикович" moved to rows 4 and 5.
    sheet.setText(2, 1, "Другой");
    sheet.setText(4, 1, kKasymov[0]);
    sheet.setText(4, 2, kKasymov[1]);
    sheet.setText(4, 6, "первый");
    sheet.setText(5, 1, kKasymov[0]);
    sheet.setText(5, 2, kKasymov[1]);
    sheet.setText(5, 6, "последний");
    // Item 1 is picked first so that going back to item 0 is a new choice. Row 2 no longer carries
    // item 0's text, so the rows that do, 4 and 5, are used.
    v.Combo1.setListIndex(1);
    EXPECT_EQ(pickedEntries(v), entriesOf(kOmirbekova));
    v.Combo1.setListIndex(0);
    // Of the two matching rows, row 5 comes later, so its number wins.
    EXPECT_EQ(v.Text14.text(), QStringLiteral("последний"));
    EXPECT_EQ(v.Text2.text(), QString());  // row 5 has no column C
    // Gone from the base altogether: nothing changes.
    sheet.setText(4, 1, "Третий");
    sheet.setText(5, 1, "Четвёртый");
    // Item 1 copies Omirbekova's row again. The failed search for item 0 then leaves that number
    // in Text14.
    v.Combo1.setListIndex(1);
    v.Combo1.setListIndex(0);
    EXPECT_EQ(v.Text14.text(), QStringLiteral("0001244"));
}

TEST_F(StudentBaseTest, CellLineBreaksBecomeBlanksInTheListAndTheEntryControls) {
    const StudentRow broken = {"Касымов\nЕрлан", "Серикович", "Қасымов\r\nЕрлан",
                               "Серік\rұлы",     "#2019",     "00\r\n\r\n12"};
    writeBase({kIvanova, broken});
    Vazed& v = start();
    v.Image1_Click();
    // The single line feed in column A becomes one blank.
    EXPECT_EQ(pickerItems(v)[1], QStringLiteral("Касымов Ерлан Серикович"));
    v.Combo1.setListIndex(1);
    // Each \n, \r\n or \r becomes one blank, so "00\r\n\r\n12", with two breaks, gives "00  12"
    // with two blanks.
    EXPECT_EQ(pickedEntries(v),
              (QStringList{"Қасымов Ерлан", "Серік ұлы", "Касымов Ерлан", "Серикович", "2019", "00  12"}));
    EXPECT_EQ(v.Label1.caption(), QStringLiteral("Қасымов Ерлан"));
}

TEST_F(StudentBaseTest, TypingAStudentIntoThePickerCopiesNothing) {
    writeBase({kKasymov, kOmirbekova});
    Vazed& v = start();
    v.show();
    v.Image1_Click();
    auto* edit = static_cast<QComboBox*>(v.Combo1.widget())->lineEdit();
    // Both the edit and the picker's own text are emptied, so only the typed text is left in the
    // box.
    edit->clear();
    v.Combo1.setText(QString());
    typeText(edit, QStringLiteral("Омирбекова Айгерим Бауыржановна"));
    EXPECT_EQ(v.Combo1.text(), QStringLiteral("Омирбекова Айгерим Бауыржановна"));
    // The typed text matches item 1 exactly, yet the entries still hold item 0's row from the
    // fill, because typing is not a choice.
    EXPECT_EQ(pickedEntries(v), entriesOf(kKasymov));
}

TEST_F(StudentBaseTest, EnterAfterTypingAStudentsExactTextCopiesNothing) {
    writeBase({kKasymov, kOmirbekova});
    Vazed& v = start();
    expose(v);
    v.Image1_Click();
    v.Combo1.widget()->setFocus();
    auto* edit = static_cast<QComboBox*>(v.Combo1.widget())->lineEdit();
    // Selecting everything makes the typed text replace the picked item's text instead of adding
    // to it.
    edit->selectAll();
    const QString typed = v.Combo1.list(1);
    typeText(QApplication::focusWidget(), typed);
    ASSERT_EQ(v.Combo1.text(), typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(v.Combo1.text(), typed);
    EXPECT_EQ(pickedEntries(v), entriesOf(kKasymov));
    // Choosing it from the list still copies it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    // Whichever item Return left current, Up then Down ends on item 1 by moving through the list,
    // and that move counts as a choice.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(pickedEntries(v), entriesOf(kOmirbekova));
}

TEST_F(StudentBaseTest, TheFirstFillLoadsTheBaseWindowHiddenAndItsButtonShowsThatSameWindow) {
    writeBase({kKasymov});
    Vazed& v = start();
    v.show();
    // start alone does not load the base window. The first fill loads it and keeps it hidden.
    EXPECT_FALSE(ui::formLoaded<BazaVazed>());
    v.Image1_Click();
    ASSERT_TRUE(ui::formLoaded<BazaVazed>());
    BazaVazed& b = ui::form<BazaVazed>();
    EXPECT_FALSE(b.isShown());
    writeBase({kIvanova});  // a later change on disk: the table has no edits, so it is read again
    v.Image4_Click();
    // Image4 must show the same window the fill loaded, not a new one.
    EXPECT_EQ(&ui::form<BazaVazed>(), &b);
    EXPECT_TRUE(b.isShown());
    EXPECT_TRUE(v.isShown());
    // Row 2, column A now holds kIvanova's name, which shows the file written after the fill was
    // read again.
    EXPECT_EQ(workbook::toText(b.Spreadsheet1.activeSheet().cell(2, 1)), kIvanova[0]);
}

TEST_F(StudentBaseTest, GridEditsReachThePickerAtOnceAndAreGoneAfterACloseWithoutSave) {
    writeBase({kKasymov, kOmirbekova});
    // The file's bytes before any edit, used to show that closing without a save wrote nothing.
    const QByteArray onDisk = folder.read("2.xml");
    Vazed& v = start();
    v.Image4_Click();
    BazaVazed& b = ui::form<BazaVazed>();
    expose(b);
    // Row 2 holds the first student, so this number reaches Text14 when the fill picks item 0. Row
    // 4, with A and B typed in, becomes a third item.
    typeIntoCell(b.Spreadsheet1, 2, 6, QStringLiteral("0009999"));
    typeIntoCell(b.Spreadsheet1, 4, 1, QStringLiteral("Нұрланов"));
    typeIntoCell(b.Spreadsheet1, 4, 2, QStringLiteral("Дамир"));
    v.Image1_Click();
    EXPECT_EQ(pickerItems(v).size(), 3);
    EXPECT_EQ(pickerItems(v)[2], QStringLiteral("Нұрланов Дамир"));
    EXPECT_EQ(v.Text14.text(), QStringLiteral("0009999"));

    // Unloading without a save drops the grid edits. The next fill loads the window from disk
    // again, giving two students and the first one's own number.
    b.unload();
    settle();
    EXPECT_FALSE(ui::formLoaded<BazaVazed>());
    v.Image1_Click();
    EXPECT_EQ(pickerItems(v).size(), 2);
    EXPECT_EQ(v.Text14.text(), QStringLiteral("0001243"));
    EXPECT_EQ(folder.read("2.xml"), onDisk);
}
