// The Linux dialog as a user meets it: the real dialogs of the program on
// the Qt side, on the offscreen platform.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTranslator>

#include "app/about_dlg.h"
#include "app/generator_dlg.h"
#include "platform/qt/dialog_font.h"
#include "platform/qt/qt_conversions.h"
#include "platform/qt/qt_texts.h"
#include "platform/qt/qt_translation.h"
#include "tests/qt/dialog_driver.h"
#include "tests/support/messages.h"
#include "tests/support/temp_dir.h"

using platform::QtDialogWindow;
using testing_support::ControlOf;
using testing_support::DialogDriver;

namespace {

// The main dialog's tab stops, in template order.
const int kTabStops[] = {IDOK, IDCANCEL, IDC_BROWSE, IDC_FOLDER, IDC_COD_LIST, IDC_NAME, IDC_VERSION,
                         IDC_DESCRIPTION, IDC_VENDOR};

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The key goes to the widget named, whether or not it has the focus, so a test that depends on the
// focus sets it first.
void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(widget, key, modifiers);
}

// Text as an input method hands it over: how Chinese reaches a box.
void Commit(QWidget* widget, const QString& text) {
    // The event carries a commit string and no text still being composed, and sendEvent delivers
    // it before returning.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

// Returns once the menu has closed and its chosen entry has run, so a test must register its
// action on the menu, and on whatever the entry opens, before calling this.
void OpenContextMenu(QtDialogWindow& window) {
    QPoint background(2, 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, background, window.mapToGlobal(background));
    QApplication::sendEvent(&window, &event);
}

// Compares the whole text, mnemonic mark included; null when the menu has no such entry.
QAction* Entry(QMenu& menu, const char* text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == Utf8(text)) return action;
    }
    return nullptr;
}

// Takes a line edit, a multi-line box, a button or a label. The last cast is not checked, so other
// kinds of widget must not be passed.
QString VisibleText(QWidget* widget) {
    if (auto* line = qobject_cast<QLineEdit*>(widget)) return line->text();
    if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) return box->toPlainText();
    if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
    return qobject_cast<QLabel*>(widget)->text();
}

// Every label's text fits its box once wrapped, and every button's caption its button.
void ExpectTextsFit(const QtDialogWindow& window) {
    // The index into the layout's controls is also the index that ControlAt takes, so both run in
    // template order.
    for (size_t i = 0; i < window.Layout().controls.size(); ++i) {
        QWidget* widget = window.ControlAt(i);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // A failed check returns from this helper alone: the test is marked as failed, but its
            // caller carries on.
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(label->text()));
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width(),
                     qPrintable(button->text()));
        }
    }
}

// A dialog with the kinds of control that the program's own lack.
constexpr int kSampleDialog = 900;
constexpr int kNotesBox = 901;
constexpr int kCodeBox = 902;
// A label stands just before the box that its mnemonic leads to, and the mnemonics test relies on
// that order.
const platform::ControlTemplate kSampleControls[] = {
    {"&Notes:", IDC_STATIC, "Static", 0x50020000, 5, 5, 40, 8},
    // Multi-line and editable, wrapping (no ES_AUTOHSCROLL), with WS_VSCROLL.
    {"", kNotesBox, "Edit", 0x50A10044, 5, 15, 100, 40},
    {"R&D:", IDC_STATIC, "Static", 0x50020080, 5, 62, 40, 8},  // SS_NOPREFIX
    {"", kCodeBox, "Edit", 0x50810080, 50, 60, 55, 14},
    {"OK", IDOK, "Button", 0x50010001, 55, 80, 50, 14},
};
const platform::DialogTemplate kSampleDialogs[] = {
    {kSampleDialog, false, 0, 0, 110, 100, 0x80C800C0, 0, "Sample", 9, "宋体", kSampleControls}};
const platform::ResourceTable kSampleResources = {kSampleDialogs, {}, {}};

// Adds no handlers, so its buttons do what CDialog does by itself: Enter ends it with IDOK.
class SampleDialog : public CDialog {
public:
    SampleDialog() : CDialog(kSampleDialog) {}
};

// A run in the language given, as the program starts one: in English the
// translation file built beside the tests is installed for the while.
class LanguageOfRun {
public:
    // Chinese needs no translator, since the source texts are Chinese already. Without the English
    // file the whole test program stops here, rather than failing later on each text.
    explicit LanguageOfRun(platform::Language language) : m_english(language == platform::Language::English) {
        if (m_english && !platform::InstallEnglishTranslation(m_translator))
            qFatal("no English translation in %s", qPrintable(platform::TranslationFolder()));
        platform::SetCurrentLanguage(language);
    }
    // Being a destructor, this also runs when a failed check leaves the test early, so the next
    // test starts in Chinese again.
    ~LanguageOfRun() {
        platform::SetCurrentLanguage(platform::Language::Chinese);
        if (m_english) platform::RemoveEnglishTranslation(m_translator);
    }
    // A copy would put the language back and remove the translator a second time.
    LanguageOfRun(const LanguageOfRun&) = delete;
    LanguageOfRun& operator=(const LanguageOfRun&) = delete;

private:
    bool m_english;
    // A member, so that it lives as long as it is installed; the destructor's body removes it
    // before it is destroyed.
    QTranslator m_translator;
};

void AddLanguageRows() {
    QTest::addColumn<bool>("english");
    // Goes into the screenshots' file names, so that the two languages do not overwrite each
    // other.
    QTest::addColumn<QString>("suffix");
    QTest::newRow("Chinese") << false << QStringLiteral("zh");
    QTest::newRow("English") << true << QStringLiteral("en");
}

platform::Language LanguageOfRow(bool english) {
    return english ? platform::Language::English : platform::Language::Chinese;
}

}  // namespace

// A typical test makes a driver and a dialog, then acts on the open window in the script it gives
// to Run. A check that fails inside a script leaves the script alone: the driver closes the window
// and the test goes on with the checks after Run.
class QtDialogTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithTheDefaultsAndTheFocusOnGenerate() {
        DialogDriver driver;
        // Without this flag the test would pass even if no dialog had opened, as the checks sit in
        // an action that would then not run.
        bool opened = false;
        driver.WhenShown<QtDialogWindow>([&](QtDialogWindow& window) {
            opened = true;
            QCOMPARE(window.windowTitle(), Utf8("Jad文件生成器"));
            const std::pair<int, const char*> texts[] = {
                {IDOK, "生成Jad"},    {IDCANCEL, "退 出"},        {IDC_BROWSE, "..."},
                {IDC_FOLDER, ""},     {IDC_COD_LIST, ""},         {IDC_NAME, ""},
                {IDC_VERSION, "1.0"}, {IDC_DESCRIPTION, "Moltravik"}, {IDC_VENDOR, "Moltravik"}};
            for (const auto& [id, text] : texts) QCOMPARE(VisibleText(window.Control(id)), Utf8(text));
            QCOMPARE(window.focusWidget(), window.Control(IDOK));
            QVERIFY(ControlOf<QPushButton>(window, IDOK)->isDefault());
            // Both icon sizes must be there: the large one and the small one.
            QList<QSize> sizes = window.windowIcon().availableSizes();
            QVERIFY(sizes.contains(QSize(32, 32)) && sizes.contains(QSize(16, 16)));

            const platform::DialogTemplate& layout = window.Layout();
            // Fonts differ between machines, so the expected size is worked out from the font
            // chosen here instead of being written as fixed pixels.
            platform::DialogFont font = platform::ChooseDialogFont(
                layout.fontName, layout.pointSize, qRound(window.screen()->logicalDotsPerInchY()));
            qInfo("dialog font: %s, %d px; base units %d x %d", qPrintable(font.font.family()),
                  font.font.pixelSize(), font.units.x, font.units.y);
            // A horizontal base unit is 4 dialog units and a vertical one 8: a width of 110 at 6
            // pixels a unit gives 110 * 6 / 4 = 165.
            QCOMPARE(window.size(), QSize(platform::MulDiv(layout.cx, font.units.x, 4),
                                          platform::MulDiv(layout.cy, font.units.y, 8)));
            ExpectTextsFit(window);
        });
        // The program's own road: the application object runs the dialog.
        platform::RunApplication(driver.side);
        // RunApplication has returned by now, so the action has had its chance to run.
        QVERIFY(opened);
    }

    void tabVisitsTheTabStopsInTemplateOrder() {
        DialogDriver driver;
        CGeneratorDlg dialog(platform::SystemServices());
        driver.Run(dialog, [](QtDialogWindow& window) {
            const int count = static_cast<int>(std::size(kTabStops));
            for (int i = 0; i < count; ++i) {
                QWidget* from = window.Control(kTabStops[i]);
                from->setFocus(Qt::OtherFocusReason);
                Press(from, Qt::Key_Tab);
                // The remainder takes the last of the 9 stops, index 8, round to index 0, the
                // Generate button.
                QCOMPARE(window.focusWidget(), window.Control(kTabStops[(i + 1) % count]));
                // Tab has moved the focus on, so it is put back before the backward step is tried
                // from the same control.
                from->setFocus(Qt::OtherFocusReason);
                // Qt reports Shift+Tab as a key of its own, Backtab, with the Shift modifier still
                // set.
                Press(from, Qt::Key_Backtab, Qt::ShiftModifier);
                // The count is added before 1 is taken off so that the index stays at zero or
                // above: from 0 it gives (0 + 9 - 1) % 9 = 8, the vendor box.
                QCOMPARE(window.focusWidget(), window.Control(kTabStops[(i + count - 1) % count]));
            }
        });
    }

    void arrowsGoRoundTheButtonsGroup_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("right to 退 出") << IDOK << int(Qt::Key_Right) << IDCANCEL;
        // The group holds just the two buttons, so a step past the second returns to the first,
        // not to the next control of the dialog.
        QTest::newRow("right round to 生成Jad") << IDCANCEL << int(Qt::Key_Right) << IDOK;
        QTest::newRow("left round to 退 出") << IDOK << int(Qt::Key_Left) << IDCANCEL;
        QTest::newRow("down round to 生成Jad") << IDCANCEL << int(Qt::Key_Down) << IDOK;
        // "..." shares its group with its label and the two read-only boxes.
        QTest::newRow("down to the folder") << IDC_BROWSE << int(Qt::Key_Down) << IDC_FOLDER;
        // The label is in the group but takes no focus, so the arrow has to step over it.
        QTest::newRow("up past the label to the list") << IDC_BROWSE << int(Qt::Key_Up) << IDC_COD_LIST;
    }
    void arrowsGoRoundTheButtonsGroup() {
        QFETCH(int, from);
        // QFETCH must name the column's exact type, so the key is kept as an int and turned back
        // into a Qt::Key when pressed.
        QFETCH(int, key);
        QFETCH(int, to);
        DialogDriver driver;
        CGeneratorDlg dialog(platform::SystemServices());
        driver.Run(dialog, [&](QtDialogWindow& window) {
            window.Control(from)->setFocus(Qt::OtherFocusReason);
            Press(window.Control(from), Qt::Key(key));
            QCOMPARE(window.focusWidget(), window.Control(to));
        });
    }

    void enterInABoxRunsGenerateAndTheDialogStaysOpen_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("key");
        // Six boxes with two keys each make 12 rows. Qt has separate codes for the main Enter key
        // and the one on the keypad, so both are tried.
        for (int box : {IDC_FOLDER, IDC_COD_LIST, IDC_NAME, IDC_VERSION, IDC_DESCRIPTION, IDC_VENDOR}) {
            QTest::addRow("box %d, Return", box) << box << int(Qt::Key_Return);
            QTest::addRow("box %d, keypad Enter", box) << box << int(Qt::Key_Enter);
        }
    }
    void enterInABoxRunsGenerateAndTheDialogStaysOpen() {
        QFETCH(int, box);
        QFETCH(int, key);
        DialogDriver driver;
        CGeneratorDlg dialog(platform::SystemServices());
        int result = driver.Run(dialog, [&](QtDialogWindow& window) {
            window.Control(box)->setFocus(Qt::OtherFocusReason);
            Press(window.Control(box), Qt::Key(key));
            QVERIFY(window.isVisible());
            // The empty list is why Generate stops at a message instead of writing a descriptor.
            QCOMPARE(VisibleText(window.Control(IDC_COD_LIST)), QString());
        });
        // Comparing the whole list also shows that one key press ran Generate once, not twice.
        QCOMPARE(driver.messages, QStringList{Utf8(testing_support::messages::kNoCodFiles)});
        // A message box takes the running program's name as its caption, here that of the test
        // program.
        QCOMPARE(driver.captions, QStringList{QStringLiteral("moltravik_qt_tests")});
        // Closed by the driver's close box afterwards.
        QCOMPARE(result, IDCANCEL);
    }

    void enterOnAFocusedButtonPressesIt() {
        DialogDriver driver;
        CGeneratorDlg dialog(platform::SystemServices());
        int result = driver.Run(dialog, [&](QtDialogWindow& window) {
            window.Control(IDC_BROWSE)->setFocus(Qt::OtherFocusReason);
            Press(window.Control(IDC_BROWSE), Qt::Key_Return);
            // The driver has no answer queued, so the browser counts as cancelled; its recorded
            // title shows that the focused button was pressed.
            QCOMPARE(driver.browserTitles, QStringList{Utf8("请选择cod所在的文件夹:")});
            // No message means that Enter did not also reach the default button, Generate.
            QVERIFY(driver.messages.isEmpty());
            QVERIFY(window.isVisible());
            window.Control(IDCANCEL)->setFocus(Qt::OtherFocusReason);
            Press(window.Control(IDCANCEL), Qt::Key_Return);
            // The window is hidden as soon as the key has been handled, though the script is still
            // running, so the driver has nothing left to close.
            QVERIFY(!window.isVisible());
        });
        QCOMPARE(result, IDCANCEL);
        QVERIFY(driver.messages.isEmpty());
    }

    void escapeTheCloseBoxAndTheCloseEntryEndWithCancel_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Escape in a box") << QStringLiteral("escape in box");
        QTest::newRow("Escape on a button") << QStringLiteral("escape on button");
        QTest::newRow("close box") << QStringLiteral("close box");
        QTest::newRow("close entry of the context menu") << QStringLiteral("close entry");
    }
    void escapeTheCloseBoxAndTheCloseEntryEndWithCancel() {
        QFETCH(QString, way);
        DialogDriver driver;
        CGeneratorDlg dialog(platform::SystemServices());
        bool ended = false;
        int result = driver.Run(dialog, [&](QtDialogWindow& window) {
            if (way == QLatin1String("escape in box")) {
                Press(window.Control(IDC_NAME), Qt::Key_Escape);
            } else if (way == QLatin1String("escape on button")) {
                Press(window.Control(IDC_BROWSE), Qt::Key_Escape);
            } else if (way == QLatin1String("close box")) {
                window.close();
            } else {
                // Registered before the menu is opened, because OpenContextMenu comes back only
                // when the menu is gone.
                driver.WhenShown<QMenu>([](QMenu& menu) {
                    QAction* close = Entry(menu, "关闭(&C)");
                    QVERIFY(close);
                    // The click has to land on the entry itself, so its place is asked of the open
                    // menu.
                    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(close).center());
                });
                OpenContextMenu(window);
            }
            // Must be read inside the script. The driver closes a window that is still open
            // afterwards, and that also gives IDCANCEL, so the result alone would not show that
            // the chosen way worked.
            ended = !window.isVisible();
        });
        QVERIFY(ended);
        QCOMPARE(result, IDCANCEL);
        QVERIFY(driver.messages.isEmpty());
    }

    void readOnlyBoxesRefuseTypingButCopy_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("folder") << IDC_FOLDER << Utf8("/home/用户/cod") << Utf8("/home/用户/cod");
        // The box shows plain LF line ends, so the text expected on screen and on the clipboard
        // differs from the text stored.
        QTest::newRow("COD list") << IDC_COD_LIST << QStringLiteral("A.cod\r\nB.cod\r\n")
                                  << QStringLiteral("A.cod\nB.cod\n");
    }
    void readOnlyBoxesRefuseTypingButCopy() {
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        DialogDriver driver;
        CGeneratorDlg dialog(platform::SystemServices());
        driver.Run(dialog, [&](QtDialogWindow& window) {
            QWidget* edit = window.Control(box);
            // Setting the text from the program works on a read-only box; just the user's changes
            // are refused.
            window.SetItemText(box, platform::ToBytes(text));
            edit->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(edit, QStringLiteral("xyz"));
            // An input method's text does not come as key presses, so it is tried apart from the
            // typing.
            Commit(edit, Utf8("软件"));
            Press(edit, Qt::Key_Backspace);
            Press(edit, Qt::Key_Delete);
            QCOMPARE(VisibleText(edit), shown);
            // The stored text comes back with its CR LF pairs, although the box shows LF alone.
            QCOMPARE(window.GetItemText(box), platform::ToBytes(text));

            // Cleared first, so that the text found below can have come from this copy alone.
            QApplication::clipboard()->clear();
            Press(edit, Qt::Key_A, Qt::ControlModifier);
            Press(edit, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QApplication::clipboard()->text(), shown);
        });
    }

    void typedTextReachesTheFormAsUtf8() {
        DialogDriver driver;
        CGeneratorDlg dialog(platform::SystemServices());
        driver.Run(dialog, [&](QtDialogWindow& window) {
            QWidget* version = window.Control(IDC_VERSION);
            // Selects the default "1.0", so that the typing replaces it instead of adding to it.
            Press(version, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(version, QStringLiteral("2.5"));
            Commit(window.Control(IDC_NAME), Utf8("软件"));
            // TRUE moves the boxes' text into the dialog's members; FALSE goes the other way.
            dialog.UpdateData(TRUE);
            QCOMPARE(dialog.m_strVersion, CString("2.5"));
            // The literal is UTF-8 in this source, three bytes for each of the two characters, so
            // the comparison is byte for byte.
            QCOMPARE(dialog.m_strName, CString("软件"));
        });
    }

    void boxesKeepTheBytesTheDialogStored_data() {
        QTest::addColumn<QByteArray>("codList");
        QTest::addColumn<QByteArray>("folder");
        QTest::newRow("CR LF list") << QByteArray("A.cod\r\nB.cod\r\n") << QByteArray("/tmp/cods");
        // Turning every LF into CR LF when the box is read would add a CR to the first line and so
        // change the list.
        QTest::newRow("lone LF and a last name without its CR LF")
            << QByteArray("A.cod\nB.cod\r\nC.cod") << QByteArray("/tmp/cods");
        // A folder named in GBK ("中文") is no UTF-8, yet the path must survive.
        QTest::newRow("GBK folder") << QByteArray("A.cod\r\n") << QByteArray("/tmp/\xd6\xd0\xce\xc4");
    }
    void boxesKeepTheBytesTheDialogStored() {
        QFETCH(QByteArray, codList);
        QFETCH(QByteArray, folder);
        DialogDriver driver;
        CGeneratorDlg dialog(platform::SystemServices());
        driver.Run(dialog, [&](QtDialogWindow& window) {
            dialog.m_strCodList = CString(codList.toStdString());
            dialog.m_strFolder = CString(folder.toStdString());
            dialog.UpdateData(FALSE);
            // Emptied, so that the old values cannot pass for text read back from the boxes.
            dialog.m_strCodList.Empty();
            dialog.m_strFolder.Empty();
            dialog.UpdateData(TRUE);
            // Bytes are compared, not decoded text, since decoding could hide a change in a name
            // that is no UTF-8.
            QCOMPARE(QByteArray::fromStdString(dialog.m_strCodList.bytes()), codList);
            QCOMPARE(QByteArray::fromStdString(dialog.m_strFolder.bytes()), folder);
            // Just the list's appearance is checked: a folder that is no UTF-8 has no exact text
            // to expect on screen.
            QCOMPARE(VisibleText(window.Control(IDC_COD_LIST)),
                     QString::fromUtf8(codList).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        });
    }

    void codListNeitherWrapsNorScrolls() {
        DialogDriver driver;
        CGeneratorDlg dialog(platform::SystemServices());
        driver.Run(dialog, [&](QtDialogWindow& window) {
            auto* list = ControlOf<QPlainTextEdit>(window, IDC_COD_LIST);
            QString longName = QString(60, QLatin1Char('L')) + QStringLiteral(".cod");
            QString lines = longName + QStringLiteral("\r\n");
            // With the long name these make 31 lines, enough to call for a vertical scroll bar if
            // the box allowed one.
            for (int i = 0; i < 30; ++i) lines += QStringLiteral("N%1.cod\r\n").arg(i);
            window.SetItemText(IDC_COD_LIST, platform::ToBytes(lines));
            // Lets the pending layout and scroll bar updates happen before they are measured.
            QApplication::processEvents();
            QTextBlock first = list->document()->firstBlock();
            // Makes sure that the name really is wider than the box; otherwise a single line would
            // prove nothing about wrapping.
            QVERIFY(list->fontMetrics().horizontalAdvance(longName) > list->viewport()->width());
            QCOMPARE(first.layout()->lineCount(), 1);
            QVERIFY(!list->verticalScrollBar()->isVisible());
            QVERIFY(!list->horizontalScrollBar()->isVisible());
        });
    }

    void aboutEntryOfTheContextMenuOpensTheAboutBox() {
        DialogDriver driver;
        CGeneratorDlg dialog(platform::SystemServices());
        bool aboutShown = false;
        driver.Run(dialog, [&](QtDialogWindow& window) {
            // Both actions are registered up front. Each waits for its own type of window, so the
            // menu sets off this one and the About box the next.
            driver.WhenShown<QMenu>([](QMenu& menu) {
                QList<QAction*> entries = menu.actions();
                QCOMPARE(entries.size(), 3);
                QCOMPARE(entries[0]->text(), Utf8("关闭(&C)"));
                QVERIFY(entries[1]->isSeparator());
                QCOMPARE(entries[2]->text(), Utf8("关于 Moltravik(&A)..."));
                // Inside an open menu the mnemonic letter works without Alt.
                Press(&menu, Qt::Key_A);
            });
            // The main dialog is shown already, so the next dialog window to appear is the About
            // box.
            driver.WhenShown<QtDialogWindow>([&](QtDialogWindow& about) {
                aboutShown = true;
                QCOMPARE(about.Layout().id, IDD_ABOUT);
                QCOMPARE(about.windowTitle(), Utf8("关于 Moltravik"));
                // The box belongs to the dialog that it was opened from.
                QCOMPARE(about.parentWidget(), &window);
                QVERIFY(window.isVisible());
                // Two pixels are allowed, one for each axis, because halving an odd difference has
                // to round.
                QPoint offset = about.geometry().center() - window.geometry().center();
                QVERIFY2(offset.manhattanLength() <= 2, "the About box is centred on the main dialog");
                QCOMPARE(about.focusWidget(), about.Control(IDOK));
                QCOMPARE(VisibleText(about.ControlAt(0)), Utf8("Moltravik 0.1b 版"));
                // Four characters: three for the heading and one for the line break, which holds
                // no CR.
                QCOMPARE(VisibleText(about.ControlAt(3)).left(4), Utf8("说明：\n"));
                ExpectTextsFit(about);
                testing_support::SaveScreenshot(about, QStringLiteral("qt-about.png"));
                // Ends the About box alone; the main dialog is checked again once the menu call
                // has returned.
                Press(about.Control(IDOK), Qt::Key_Return);
                QVERIFY(!about.isVisible());
            });
            OpenContextMenu(window);
            QVERIFY(aboutShown);
            QVERIFY(window.isVisible());
        });
        // Repeated outside the script, where it also fails if the script did not run at all.
        QVERIFY(aboutShown);
    }

    // Both dialogs, the context menu's entries and a message in each
    // language: the layouts from that language's half of the resources, the
    // English texts through Qt's translator, and each equal to the
    // catalogue's own text.
    void dialogsSpeakTheLanguageOfTheRun_data() { AddLanguageRows(); }
    void dialogsSpeakTheLanguageOfTheRun() {
        QFETCH(bool, english);
        QFETCH(QString, suffix);
        platform::Language language = LanguageOfRow(english);
        // Made before the driver and the dialog, so it is destroyed after them and the language
        // holds for their whole life.
        LanguageOfRun run(language);
        const platform::ResourceTable& resources = app::Resources(language);
        auto expectTemplateTexts = [](const QtDialogWindow& window, const platform::DialogTemplate& layout) {
            QCOMPARE(window.windowTitle(), Utf8(layout.caption));
            for (size_t i = 0; i < layout.controls.size(); ++i) {
                const platform::ControlTemplate& control = layout.controls[i];
                // Compares a width as well as the texts, to show that the window was built from
                // this language's layout.
                QCOMPARE(window.Layout().controls[i].cx, control.cx);
                // Edit boxes are passed over, since their text comes from the form's members and
                // not from the template.
                if (std::string_view(control.windowClass) == "Edit") continue;
                // Template texts may hold CR LF while the widgets show LF, so the CRs are taken
                // out before comparing.
                QCOMPARE(VisibleText(window.ControlAt(i)), Utf8(control.text).remove(QChar('\r')));
            }
            ExpectTextsFit(window);
        };
        // Just the layouts follow the language. The source texts keep their Chinese default, as
        // those are what the translator looks up.
        DialogDriver driver(resources);
        CGeneratorDlg dialog(platform::SystemServices());
        bool aboutShown = false;
        driver.Run(dialog, [&](QtDialogWindow& window) {
            expectTemplateTexts(window, *resources.FindDialog(IDD_GENERATOR));
            testing_support::SaveScreenshot(window, QStringLiteral("qt-generator-%1.png").arg(suffix));
            // No folder has been chosen, so this leads to the message about missing COD files that
            // is checked after the run.
            ControlOf<QPushButton>(window, IDOK)->click();
            QTest::mouseClick(window.Control(IDC_BROWSE), Qt::LeftButton);
            driver.WhenShown<QMenu>([&](QMenu& menu) {
                QList<QAction*> entries = menu.actions();
                // The two entries have different sources: the close entry comes from the Qt side's
                // own texts, the About entry from the program's string resources.
                QCOMPARE(entries[0]->text(), Utf8(platform::qt_texts::kCloseEntry.In(language)));
                QCOMPARE(entries[2]->text(), Utf8(resources.FindString(IDS_ABOUT_MENU)));
                // The About entry must keep A as its mnemonic in both languages for this to work.
                Press(&menu, Qt::Key_A);
            });
            driver.WhenShown<QtDialogWindow>([&](QtDialogWindow& about) {
                aboutShown = true;
                expectTemplateTexts(about, *resources.FindDialog(IDD_ABOUT));
                testing_support::SaveScreenshot(about, QStringLiteral("qt-about-%1.png").arg(suffix));
                Press(about.Control(IDOK), Qt::Key_Return);
            });
            OpenContextMenu(window);
        });
        QVERIFY(aboutShown);
        QCOMPARE(driver.messages, QStringList{Utf8(testing_support::messages::kNoCodFiles.In(language))});
        QCOMPARE(driver.browserTitles, QStringList{Utf8(resources.FindString(IDS_BROWSE_TITLE))});
    }

    // Qt's own message box with the success message, whose folder goes
    // into the translated text.
    void generatesTheDescriptorOfARealFolder_data() { AddLanguageRows(); }
    void generatesTheDescriptorOfARealFolder() {
        QFETCH(bool, english);
        QFETCH(QString, suffix);
        platform::Language language = LanguageOfRow(english);
        LanguageOfRun run(language);
        testing_support::TempDir folder;
        // The two sizes differ, so that the descriptor's lines show whether each went to the right
        // file.
        testing_support::WriteFileOfSize(folder / "Demo.cod", 123456);
        testing_support::WriteFileOfSize(folder / "Demo-1.cod", 65432);
        QString path = QString::fromStdString(folder.str());
        DialogDriver driver(app::Resources(language));
        // The one answer for the Browse click; a second browse would count as cancelled.
        driver.browserAnswers << path;
        // The message box is Qt's own this time.
        driver.side.answerMessageBox = nullptr;
        bool boxShown = false;
        CGeneratorDlg dialog(platform::SystemServices());
        driver.Run(dialog, [&](QtDialogWindow& window) {
            QTest::mouseClick(window.Control(IDC_BROWSE), Qt::LeftButton);
            QCOMPARE(VisibleText(window.Control(IDC_FOLDER)), path);
            // In byte order "-" (45) comes before "." (46), so Demo-1.cod is listed first, yet the
            // name box gets Demo.
            QCOMPARE(VisibleText(window.Control(IDC_COD_LIST)), QStringLiteral("Demo-1.cod\nDemo.cod\n"));
            QCOMPARE(VisibleText(window.Control(IDC_NAME)), QStringLiteral("Demo"));
            testing_support::SaveScreenshot(window, QStringLiteral("qt-main-%1.png").arg(suffix));

            // Registered before the click on Generate, which comes back only after the box has
            // been closed.
            driver.WhenShown<QMessageBox>([&](QMessageBox& box) {
                boxShown = true;
                QCOMPARE(box.text(),
                         QString::fromStdString(testing_support::messages::Success(folder.str(), language)));
                QCOMPARE(box.windowTitle(), QStringLiteral("moltravik_qt_tests"));
                // One button, OK, as the message has nothing to ask.
                QCOMPARE(box.buttons().size(), 1);
                testing_support::SaveScreenshot(box, QStringLiteral("qt-message-%1.png").arg(suffix));
                QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
            });
            QTest::mouseClick(window.Control(IDOK), Qt::LeftButton);
            // Checked straight after the click: if no box had come up, the checks in its action
            // would have been skipped without a word.
            QVERIFY(boxShown);
            QVERIFY(window.isVisible());
        });
        std::string descriptor = testing_support::ReadFile(folder / "Demo.jad");
        // The first file's keys carry no number. The leading line break ties the key to the start
        // of a line.
        QVERIFY(descriptor.find("\nRIM-COD-URL: Demo.cod\nRIM-COD-Size: 123456") != std::string::npos);
        // The file whose name ends in -1 has the same number added to both of its keys.
        QVERIFY(descriptor.find("\nRIM-COD-URL-1: Demo-1.cod\nRIM-COD-Size-1: 65432") != std::string::npos);
    }

    void folderBrowserIsQtsDirectoryChooser_data() {
        QTest::addColumn<bool>("choose");
        QTest::newRow("cancelled: nothing changes") << false;
        QTest::newRow("a folder chosen") << true;
    }
    void folderBrowserIsQtsDirectoryChooser() {
        QFETCH(bool, choose);
        testing_support::TempDir folder;
        QString path = QString::fromStdString(folder.str());
        DialogDriver driver;
        driver.side.answerFolderBrowser = nullptr;
        bool chooserShown = false;
        CGeneratorDlg dialog(platform::SystemServices());
        driver.Run(dialog, [&](QtDialogWindow& window) {
            // A text that differs from both an empty box and the chosen path, so a cancel that
            // cleared the box would show.
            window.SetItemText(IDC_FOLDER, "/before");
            driver.WhenShown<QFileDialog>([&](QFileDialog& chooser) {
                chooserShown = true;
                QCOMPARE(chooser.windowTitle(), Utf8("请选择cod所在的文件夹:"));
                QCOMPARE(chooser.fileMode(), QFileDialog::Directory);
                // Goes into the folder without selecting anything there, so accepting gives the
                // folder itself.
                chooser.setDirectory(path);
                // The button box is a child widget of Qt's own chooser; a native dialog would have
                // none to find.
                auto* buttons = chooser.findChild<QDialogButtonBox*>();
                QVERIFY(buttons);
                QTest::mouseClick(buttons->button(choose ? QDialogButtonBox::Open : QDialogButtonBox::Cancel),
                                  Qt::LeftButton);
            });
            QTest::mouseClick(window.Control(IDC_BROWSE), Qt::LeftButton);
            QVERIFY(chooserShown);
            QCOMPARE(VisibleText(window.Control(IDC_FOLDER)), choose ? path : QStringLiteral("/before"));
        });
        // Choosing shows no message, not even for a folder without COD files.
        QCOMPARE(driver.messages, QStringList());
    }

    void labelMnemonicsFollowTheirPrefixStyle() {
        DialogDriver driver(kSampleResources, kSampleResources);
        SampleDialog dialog;
        driver.Run(dialog, [](QtDialogWindow& window) {
            // Starts from a known control, so that the next check can tell that Alt+D moved
            // nothing.
            window.Control(IDOK)->setFocus(Qt::OtherFocusReason);
            Press(&window, Qt::Key_D, Qt::AltModifier);
            // The label with D has the no-prefix style, so its "&" is a plain character and makes
            // no mnemonic.
            QCOMPARE(window.focusWidget(), window.Control(IDOK));
            Press(&window, Qt::Key_N, Qt::AltModifier);
            // A label takes no focus itself, so its mnemonic goes on to the box after it.
            QCOMPARE(window.focusWidget(), window.Control(kNotesBox));
        });
    }

    void editableMultiLineBoxWrapsAndLeavesEnterToTheDialog() {
        DialogDriver driver(kSampleResources, kSampleResources);
        SampleDialog dialog;
        int result = driver.Run(dialog, [](QtDialogWindow& window) {
            auto* notes = ControlOf<QPlainTextEdit>(window, kNotesBox);
            window.SetItemText(kNotesBox, "A\r\nB");
            notes->setFocus(Qt::OtherFocusReason);
            // Moves the caret to the end of the whole text, so that the x lands after the B on the
            // second line.
            Press(notes, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(notes, QStringLiteral("x"));
            // After typing, the box no longer holds the text as it was set, so the CR LF has to be
            // put back for the LF in the box.
            QCOMPARE(window.GetItemText(kNotesBox), CString("A\r\nBx"));

            // Far wider than the box and without a line break of its own, so that several lines
            // can come from wrapping alone.
            window.SetItemText(kNotesBox, platform::ToBytes(QString(200, QLatin1Char('w')) + QStringLiteral(" end")));
            QApplication::processEvents();
            QVERIFY(notes->document()->firstBlock().layout()->lineCount() > 1);
            // Unlike the main dialog's COD list, this box has the scroll bar style and shows a bar
            // once its text is too tall.
            QVERIFY(notes->verticalScrollBar()->isVisible());

            Press(notes, Qt::Key_Return);
            QVERIFY(!window.isVisible());
            // The text set above is one paragraph, so a count of 1 shows that Enter closed the
            // dialog without also adding a line.
            QCOMPARE(notes->document()->blockCount(), 1);
        });
        // IDOK must come from Enter pressing the default button, since the driver's own closing
        // would give IDCANCEL.
        QCOMPARE(result, IDOK);
    }
};

// Makes the QApplication that widgets need before the tests run.
QTEST_MAIN(QtDialogTest)
#include "qt_dialog_test.moc"
