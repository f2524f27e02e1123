// A student base that another program changes while the base window holds its table (Velmox in
// another program folder, the operator's spreadsheet program): a table without edits is read again
// where the operator looks at it, and "Сохранить" never writes over such a change without keeping it
// and saying so.
#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "files/whole_file.h"
#include "platform/program_folder.h"
#include "settings/nastroiki.h"
#include "student_base_fixture.h"
#include "support/held_file.h"
#include "workbook/grid_model.h"

using velmox::BazaVazed;
using velmox::Vazed;

namespace {

// Kasymov and Omirbekova, her first name changed by another program: the file keeps its size.
const StudentRow kRenamed = {"Омирбекова Айжамал", kOmirbekova[1], kOmirbekova[2],
                             kOmirbekova[3],       kOmirbekova[4], kOmirbekova[5]};
const QByteArray kBefore = studentBaseXml({kKasymov, kOmirbekova});
const QByteArray kOutside = studentBaseXml({kKasymov, kRenamed});

// How another program changes the base.
enum class Outside {
    // Velmox in another program folder: a new file renamed over the base.
    AnotherSave,
    // A spreadsheet program writing the file in its place, here with the size the file had and its
    // modification time set back, so that only its content tells the change.
    InPlaceSameTime,
};

void changeOutside(const ProgramFolder& folder, Outside how, const QByteArray& bytes) {
    const QString path = folder.file("2.xml");
    if (how == Outside::AnotherSave) {
        ASSERT_FALSE(files::writeWholeFile(path, bytes));
        return;
    }
    struct stat before {};
    const bool was = ::stat(QFile::encodeName(path).constData(), &before) == 0;
    folder.write("2.xml", bytes);
    if (!was) return;
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Every file beside the base whose name begins with "2.xml": the base and its backups.
QStringList baseFiles(const ProgramFolder& folder) {
    return QDir(folder.path()).entryList({QStringLiteral("2.xml*")}, QDir::Files, QDir::Name);
}

void removeBaseFiles(const ProgramFolder& folder) {
    for (const QString& name : baseFiles(folder)) QFile::remove(folder.file(name));
}

QString cellOnDisk(const ProgramFolder& folder, int row, int column) {
    workbook::Workbook saved;
    saved.load(folder.file("2.xml"));
    return workbook::toText(saved.activeSheet().cell(row, column));
}

QString shown(const ProgramFolder& folder, const char* name) {
    return u'«' + ui::shownPath(folder.file(QString::fromLatin1(name))) + u'»';
}

}  // namespace

class OutsideChangeTest : public StudentBaseTest {
protected:
    // The program on the screen, as the operator has it.
    Vazed& startShown() {
        Vazed& v = start();
        expose(v);
        return v;
    }

    // "База студентов", and the base window on the screen.
    BazaVazed& openBase(Vazed& v) {
        click(v, v.Image4);
        BazaVazed& b = ui::form<BazaVazed>();
        expose(b);
        return b;
    }
};

TEST_F(OutsideChangeTest, AHiddenTableWithoutEditsIsReadAgainWhenShownAndByThePicker) {
    enum class Load { LoadData, Settings };
    enum class Then { OpenBase, LoadData };
    struct Case {
        const char* what;
        Load load;        // what loads the base window, hidden
        bool baseThere;   // 2.xml there at that load
        Outside outside;  // how another program then writes it
        Then then;
    };
    const Case cases[] = {
        {"Загрузить данные, another save, База студентов", Load::LoadData, true, Outside::AnotherSave,
         Then::OpenBase},
        {"Загрузить данные, in place, База студентов", Load::LoadData, true, Outside::InPlaceSameTime,
         Then::OpenBase},
        {"Настройки, another save, База студентов", Load::Settings, true, Outside::AnotherSave,
         Then::OpenBase},
        {"Настройки, in place, Загрузить данные", Load::Settings, true, Outside::InPlaceSameTime,
         Then::LoadData},
        {"Загрузить данные, another save, Загрузить данные", Load::LoadData, true, Outside::AnotherSave,
         Then::LoadData},
        {"Загрузить данные, in place, Загрузить данные", Load::LoadData, true, Outside::InPlaceSameTime,
         Then::LoadData},
        {"no base, made by another save, Загрузить данные", Load::LoadData, false, Outside::AnotherSave,
         Then::LoadData},
        {"no base, made by another save, База студентов", Load::Settings, false, Outside::AnotherSave,
         Then::OpenBase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeBaseFiles(folder);
        if (c.baseThere) folder.write("2.xml", kBefore);
        Vazed& v = startShown();
        if (c.load == Load::LoadData) {
            click(v, v.Image1);
        } else {
            click(v, v.Image10);
            ui::form<velmox::Nastroiki>().window()->close();
            settle();
        }
        ASSERT_TRUE(ui::formLoaded<BazaVazed>());
        BazaVazed& b = ui::form<BazaVazed>();
        ASSERT_FALSE(b.isShown());

        changeOutside(folder, c.outside, kOutside);
        if (c.then == Then::OpenBase) {
            EXPECT_EQ(&openBase(v), &b);
            EXPECT_EQ(workbook::toText(b.Spreadsheet1.activeSheet().cell(3, 1)), kRenamed[0]);
            // Shown, its grid built, and still without edits: the next opening reads it again too.
            changeOutside(folder, c.outside, kBefore);
            click(v, v.Image4);
            EXPECT_EQ(b.Spreadsheet1.grid().model()->index(2, 0).data().toString(), kOmirbekova[0]);
        } else {
            click(v, v.Image1);
            ASSERT_EQ(pickerItems(v),
                      (QStringList{"Касымов Ерлан Серикович", "Омирбекова Айжамал Бауыржановна"}));
            // A pick after yet another change copies the row as it is now.
            const StudentRow moved = {kRenamed[0], kRenamed[1], kRenamed[2],
                                      kRenamed[3], kRenamed[4], QStringLiteral("0007777")};
            changeOutside(folder, c.outside, studentBaseXml({kKasymov, moved}));
            v.Combo1.setListIndex(1);
            EXPECT_EQ(v.Text14.text(), QStringLiteral("0007777"));
        }
        EXPECT_TRUE(services->messages.empty()) << services->messages.front().all().toStdString();
        EXPECT_EQ(baseFiles(folder), QStringList{"2.xml"});
        TearDown();
        SetUp();
    }
}

TEST_F(OutsideChangeTest, SaveKeepsWhatAnotherProgramWroteSinceTheReadAsABackupAndSaysSoInOneBox) {
    using Change = std::function<void(const ProgramFolder&)>;
    const Change none;
    const Change anotherSave = [](const ProgramFolder& f) {
        changeOutside(f, Outside::AnotherSave, kOutside);
    };
    const Change inPlace = [](const ProgramFolder& f) {
        changeOutside(f, Outside::InPlaceSameTime, kOutside);
    };
    struct Case {
        const char* what;
        bool baseThere;      // 2.xml there when the window reads it
        bool typed;          // the operator types a cell before the save
        bool savedBefore;    // and saves once before the change and types again
        Change change;       // what another program does while the window is open
        const char* taken;   // a backup name taken already
        const char* backup;  // the name the outside content is kept under; none: no backup, no box
    };
    const Case cases[] = {
        {"no outside change", true, true, false, none, nullptr, nullptr},
        {"no outside change, nothing typed", true, false, false, none, nullptr, nullptr},
        {"the operator's own earlier save", true, true, true, none, nullptr, nullptr},
        {"another save replaced it", true, true, false, anotherSave, nullptr, "2.xml.bak"},
        {"another save after the operator's own", true, true, true, anotherSave, nullptr, "2.xml.bak"},
        {"written in place, size and time kept", true, true, false, inPlace, nullptr, "2.xml.bak"},
        {"a table without edits", true, false, false, anotherSave, nullptr, "2.xml.bak"},
        {"made where there was none", false, true, false, anotherSave, nullptr, "2.xml.bak"},
        {"the first backup name taken", true, true, false, anotherSave, "2.xml.bak", "2.xml.1.bak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeBaseFiles(folder);
        if (c.baseThere) folder.write("2.xml", kBefore);
        if (c.taken) folder.write(QString::fromLatin1(c.taken), "the operator's file");
        Vazed& v = startShown();
        BazaVazed& b = openBase(v);
        if (c.savedBefore) {
            typeIntoCell(b.Spreadsheet1, 2, 6, QStringLiteral("0001111"));
            click(b, b.Image1);
        }
        if (c.change) c.change(folder);
        if (c.typed) typeIntoCell(b.Spreadsheet1, 2, 6, QStringLiteral("0005555"));
        const QByteArray outside = folder.read("2.xml");

        click(b, b.Image1);
        EXPECT_EQ(cellOnDisk(folder, 2, 6), c.typed ? QStringLiteral("0005555") : kKasymov[5]);
        QStringList expected{"2.xml"};
        if (c.taken) expected << QString::fromLatin1(c.taken);
        if (!c.backup) {
            EXPECT_TRUE(services->messages.empty()) << services->messages.front().all().toStdString();
            EXPECT_EQ(baseFiles(folder), expected);
        } else {
            expected << QString::fromLatin1(c.backup);
            expected.sort();
            EXPECT_EQ(baseFiles(folder), expected);
            EXPECT_EQ(folder.read(QString::fromLatin1(c.backup)), outside);
            ASSERT_EQ(services->messages.size(), 1u);
            const QString text = services->messages[0].text;
            EXPECT_TRUE(text.contains(shown(folder, "2.xml")) && text.contains(shown(folder, c.backup)))
                << text.toStdString();
            // A second save finds the file as the first one left it.
            typeIntoCell(b.Spreadsheet1, 3, 6, QStringLiteral("0006666"));
            click(b, b.Image1);
            EXPECT_EQ(services->messages.size(), 1u);
            EXPECT_EQ(baseFiles(folder), expected);
            EXPECT_EQ(cellOnDisk(folder, 3, 6), QStringLiteral("0006666"));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(OutsideChangeTest, AnOutsideChangeWhileTheOperatorEditsTheTableIsNotLostNorAreTheEdits) {
    struct Case {
        const char* what;
        std::function<void(BazaVazed&)> edit;
        const char* a3;  // cell A3 of the edited table
    };
    const Case cases[] = {
        {"typed", [](BazaVazed& b) { typeIntoCell(b.Spreadsheet1, 3, 1, QStringLiteral("Омирова")); },
         "Омирова"},
        {"imported",
         [this](BazaVazed& b) {
             folder.write("import.xml", studentBaseXml({kKasymov, kIvanova}));
             services->dialogAnswers.push_back({true, folder.file("import.xml")});
             click(b, b.Image4);
         },
         "Иванова Анна"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeBaseFiles(folder);
        folder.write("2.xml", kBefore);
        Vazed& v = startShown();
        BazaVazed& b = openBase(v);
        c.edit(b);
        changeOutside(folder, Outside::AnotherSave, kOutside);

        // Each use of the base after the change finds the edited table as it was.
        click(v, v.Image1);
        EXPECT_EQ(pickerItems(v).value(1),
                  QString::fromUtf8(c.a3) + u' ' + workbook::toText(b.Spreadsheet1.activeSheet().cell(3, 2)));
        click(v, v.Image4);
        EXPECT_EQ(workbook::toText(b.Spreadsheet1.activeSheet().cell(3, 1)), QString::fromUtf8(c.a3));
        EXPECT_TRUE(services->messages.empty()) << services->messages.front().all().toStdString();

        click(b, b.Image1);
        EXPECT_EQ(cellOnDisk(folder, 3, 1), QString::fromUtf8(c.a3));
        EXPECT_EQ(folder.read("2.xml.bak"), kOutside);
        EXPECT_EQ(services->messages.size(), 1u);
        TearDown();
        SetUp();
    }
}

// The base held by another program for a moment while the operator looks at a table without edits:
// the table stays as it was read, the operator edits it, and neither the next look nor the save
// throws the edits away.
TEST_F(OutsideChangeTest, ATableWithoutEditsStaysWhileTheBaseIsHeldAndTakesTheEditsAfter) {
    folder.write("2.xml", kBefore);
    Vazed& v = startShown();
    BazaVazed& b = openBase(v);
    {
        const ShortFileWaits waits;
        const HeldFile held(folder.file("2.xml"));
        click(v, v.Image4);
    }
    EXPECT_EQ(workbook::toText(b.Spreadsheet1.activeSheet().cell(3, 1)), kOmirbekova[0]);
    typeIntoCell(b.Spreadsheet1, 3, 1, QStringLiteral("Омирова"));
    click(v, v.Image1);
    EXPECT_EQ(workbook::toText(b.Spreadsheet1.activeSheet().cell(3, 1)), QStringLiteral("Омирова"));
    click(b, b.Image1);
    EXPECT_EQ(cellOnDisk(folder, 3, 1), QStringLiteral("Омирова"));
    EXPECT_EQ(baseFiles(folder), QStringList{"2.xml"});
}
