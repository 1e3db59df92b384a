// The two windows as one table: each control of the chat window Form1 and of
// the options window Form2 with its identifier, object name, place in twips,
// caption and what screen readers say of it, and the chat window's menu tree
// with the command each entry runs. The Qt and the Win32 windows build
// themselves from it, and their tests read it. Texts are UTF-8.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ilvea {

/// A place in twips (1/1440 inch): left, top, width, height.
struct Twips {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

/// The fonts that the windows name.
enum class FontKind {
  kWindow,  // the windows' own font: "MS Sans Serif" 8.25 pt
  kText,    // text boxes, labels and frames that name one: "MS Sans Serif" 9.75 pt
  kScript,  // the options window's title label: "Mural Script" 20.25 pt, bold, italic
  kHelp,    // the help text: "Serpentine" 12 pt
};

/// What the user asks of the chat window: each menu entry, button and toolbar
/// button runs one.
enum class Command {
  kNone,
  kNewChat,        // "Nuova chattata" and every toolbar button
  kSaveLog,        // "Salva in nuovo file LOG"
  kQuit,           // "Esci"
  kOptions,        // "opzioni" and "Istruzioni": the options window
  kKnowledge,      // "Cosa so..."
  kVersion,        // "Versione"
  kVoice,          // "parla"
  kAssimilation,   // "modalità assimila"
  kBotMircNotice,  // "Attiva mIRC"
  kBotOn,          // "attiva mIRCBot"
  kBotGreet,       // "saluta"
  kBotInsult,      // "offendi"
  kBotKick,        // "/kick", disabled
  kBotOff,         // "disattiva Bot"
  kBotDisconnect,  // "Disconnetti"
};

// The identifiers by which the controls and the menu entries are known (the
// Win32 windows' control identifiers; the Wine tests' probe reads them too).
enum ChatWindowId : int {
  kIdText1 = 101,
  kIdText2,
  kIdCommand1,
  kIdCommand2,
  kIdToolbar1,
  kIdImage1,
  kIdStatusBar1,
  kIdLine1,
  // Menu entries.
  kIdF2 = 201,
  kIdF4,
  kIdF5,
  kIdE1,
  kIdM6,
  kIdM2,
  kIdMm1,
  kIdMm2,
  kIdMm3,
  kIdM4,
  kIdM5,
  kIdI2,
  kIdI4,
  kIdE2,  // "Cosa so..."
  // The toolbar's five buttons.
  kIdButton1 = 301,
};

enum OptionsWindowId : int {
  kIdSSTab1 = 401,
  kIdLabel1,
  kIdLabel3,
  kIdForm2Text2,
  kIdFrame3,
  kIdLabel4,
  kIdText6,
  kIdFrame2,
  kIdOption1,
  kIdOption2,
  kIdFrame1,
  kIdLabel2,
  kIdForm2Text1,
  kIdFrame5,
  kIdLabel5,
  kIdText4,
  kIdLabel6,
  kIdText5,
  kIdText3,
  kIdFrame4,
  kIdOption3,
  kIdOption4,
  kIdShape1,
  kIdLabel7,
  kIdGoOn,
};

/// The kinds of control of the options window.
enum class ControlKind { kLabel, kFrame, kBox, kTextArea, kOption, kButton, kShape };

/// One control. A control of the chat window stands in its client area; one of
/// the options window on tab `tab` of SSTab1, placed relative to its frame when
/// it is in one, else relative to SSTab1's top-left corner.
struct Control {
  int id = 0;
  const char* name = "";  // the object name
  Twips place = {};
  const char* caption = "";  // or the initial text of a box
  // What screen readers say; a control with no name is read by its caption.
  const char* accessible_name = "";
  const char* description = "";
  Command command = Command::kNone;  // what a click runs
  // The options window's.
  int tab = 0;
  int frame = 0;  // the frame's identifier; 0: none
  ControlKind kind = ControlKind::kLabel;
  FontKind font = FontKind::kWindow;
  bool read_only = false;
  bool enabled = true;     // a frame that is disabled disables what is in it
  bool wraps = false;      // a label whose caption wraps onto more lines
  bool new_group = false;  // the first of a keyboard group (arrow keys stay in it)
};

/// One entry of a menu, a separator (no caption) or a submenu (entries).
struct MenuEntry {
  int id = 0;             // 0 for a separator or a submenu
  const char* name = "";  // the object name
  const char* caption = nullptr;
  Command command = Command::kNone;
  bool enabled = true;
  std::span<const MenuEntry> entries = {};
  bool separator() const { return caption == nullptr; }
};

/// A button of Toolbar1: each starts a new chat.
struct ToolButton {
  int id;
  const char* name;
  const char* image;  // the picture's name ("eye": images/eye.svg, res/eye.ico)
  const char* accessible_name;
};

// ---- The chat window, Form1 ----

inline constexpr Twips kChatWindowPlace{2895, 3270, 8820, 6105};  // the client area's size
inline constexpr int kTimer1Interval = 2000;                      // ms
/// How long the farewell stays in view before the program ends: time to read it.
inline constexpr int kFarewellPause = 2000;  // ms

/// The caption, its version number written with `decimal_separator` as the
/// regional settings write numbers.
std::string chat_window_caption(std::string_view decimal_separator);

inline constexpr Control kToolbar1{
    .id = kIdToolbar1,
    .name = "Toolbar1",
    .place = {0, 0, 8820, 465},
    .accessible_name = "Barra degli strumenti",
    .description = "Cinque pulsanti: ognuno comincia una nuova chattata"};
/// Lies along the top edge, covered by the toolbar; one pixel high at 96 DPI.
inline constexpr Control kLine1{.id = kIdLine1, .name = "Line1", .place = {0, 0, 9000, 15}};
inline constexpr Control kImage1{.id = kIdImage1,
                                 .name = "Image1",
                                 .place = {0, 480, 1455, 3615},
                                 .accessible_name = "Ilvea",
                                 .description = "Il ritratto di Ilvea"};
inline constexpr Control kText1{
    .id = kIdText1,
    .name = "Text1",
    .place = {1440, 480, 7335, 4815},
    .accessible_name = "Conversazione",
    .description =
        "Le tue righe e le risposte di Ilvea, in sola lettura; quello che scrivi qui "
        "va nella riga di scrittura"};
inline constexpr Control kCommand2{
    .id = kIdCommand2,
    .name = "Command2",
    .place = {120, 4320, 1215, 615},
    .caption = "parla",
    .accessible_name = "parla",
    .description = "Accende o spegne la voce che compita le risposte lettera per lettera",
    .command = Command::kVoice};
inline constexpr Control kCommand1{
    .id = kIdCommand1,
    .name = "Command1",
    .place = {120, 5040, 1215, 615},
    .caption = "modalità assimila",
    .accessible_name = "modalità assimila",
    .description = "Accende o spegne l'apprendimento di ogni riga che scrivi",
    .command = Command::kAssimilation};
inline constexpr Control kText2{
    .id = kIdText2,
    .name = "Text2",
    .place = {1440, 5400, 7335, 375},
    .accessible_name = "Scrivi a Ilvea",
    .description = "Scrivi una riga e premi Invio per mandarla a Ilvea"};
inline constexpr Control kStatusBar1{.id = kIdStatusBar1,
                                     .name = "StatusBar1",
                                     .place = {0, 5805, 8820, 300},
                                     .accessible_name = "Barra di stato",
                                     .description = "Mostra il nome ilvea"};

/// The chat window's controls, in the order of the Tab key where they take it
/// (Text1, Text2, Command1, Command2).
inline constexpr Control kChatWindowControls[] = {kToolbar1, kLine1,    kImage1,   kText1,
                                                  kText2,    kCommand1, kCommand2, kStatusBar1};

/// Toolbar1's buttons, ImageList1's pictures 1 to 5, a separator after the
/// second; pictures 6 (no entry) and 7 (portrait) are shown nowhere.
inline constexpr ToolButton kToolButtons[] = {
    {kIdButton1, "Button1", "eye", "Nuova chattata (occhio)"},
    {kIdButton1 + 1, "Button2", "tick", "Nuova chattata (spunta)"},
    {kIdButton1 + 2, "Button3", "floppy", "Nuova chattata (dischetto)"},
    {kIdButton1 + 3, "Button4", "wrench", "Nuova chattata (chiave inglese)"},
    {kIdButton1 + 4, "Button5", "smile", "Nuova chattata (faccina)"},
};
inline constexpr int kToolSeparatorBefore = 2;  // the third button
/// The first button's text is its tool tip; the others carry none.
inline constexpr char kToolButton1Tip[] = "Nuova chattata";
inline constexpr char kToolButtonDescription[] = "Svuota la conversazione e la riga di scrittura";
inline constexpr int kToolButtonPixels = 27;  // at 96 DPI
inline constexpr int kToolImagePixels = 20;   // at 96 DPI

/// StatusBar1's two panels of 1440 twips: "ilvea" and an empty one.
inline constexpr const char* kStatusPanels[] = {"ilvea", ""};
inline constexpr int kStatusPanelTwips = 1440;

inline constexpr MenuEntry kFileMenu[] = {
    {.id = kIdF2, .name = "f2", .caption = "Nuova chattata", .command = Command::kNewChat},
    {.name = "x2"},
    {.id = kIdF4, .name = "f4", .caption = "Salva in nuovo file LOG", .command = Command::kSaveLog},
    {.name = "x"},
    {.id = kIdF5, .name = "f5", .caption = "Esci", .command = Command::kQuit},
};
inline constexpr MenuEntry kIlveaMenu[] = {
    {.id = kIdE1, .name = "E1", .caption = "opzioni", .command = Command::kOptions},
    {.id = kIdE2, .name = "E2", .caption = "Cosa so...", .command = Command::kKnowledge},
};
inline constexpr MenuEntry kBotCommandsMenu[] = {
    {.id = kIdMm1, .name = "mm1", .caption = "saluta", .command = Command::kBotGreet},
    {.id = kIdMm2, .name = "mm2", .caption = "offendi", .command = Command::kBotInsult},
    {.id = kIdMm3,
     .name = "mm3",
     .caption = "/kick",
     .command = Command::kBotKick,
     .enabled = false},
};
inline constexpr MenuEntry kBotMenu[] = {
    {.id = kIdM6, .name = "m6", .caption = "Attiva mIRC", .command = Command::kBotMircNotice},
    {.id = kIdM2, .name = "m2", .caption = "attiva mIRCBot", .command = Command::kBotOn},
    {.name = "m3", .caption = "comandi Bot", .entries = kBotCommandsMenu},
    {.id = kIdM4, .name = "m4", .caption = "disattiva Bot", .command = Command::kBotOff},
    {.id = kIdM5, .name = "m5", .caption = "Disconnetti", .command = Command::kBotDisconnect},
};
inline constexpr MenuEntry kHelpMenu[] = {
    {.id = kIdI2, .name = "i2", .caption = "Istruzioni", .command = Command::kOptions},
    {.name = "i3"},
    {.id = kIdI4, .name = "i4", .caption = "Versione", .command = Command::kVersion},
};
/// The menu bar. The bot menu is disabled until the access code unlocks it.
inline constexpr MenuEntry kMenuBar[] = {
    {.name = "f1", .caption = "File", .entries = kFileMenu},
    {.name = "E0", .caption = "Ilvea", .entries = kIlveaMenu},
    {.name = "m1", .caption = "mIRCBot", .enabled = false, .entries = kBotMenu},
    {.name = "i1", .caption = "?", .entries = kHelpMenu},
};
/// The position of the bot menu "mIRCBot" on the menu bar.
inline constexpr int kBotMenuPosition = 2;
static_assert(std::string_view(kMenuBar[kBotMenuPosition].name) == "m1");

/// The command of the entry, button or toolbar button `id`; kNone for none.
Command command_of(int id);

// ---- The options window, Form2 ----

inline constexpr char kOptionsWindowCaption[] = "Opzioni";
inline constexpr Twips kOptionsWindowPlace{3135, 2190, 8040, 5955};  // the client area's size
inline constexpr Twips kSSTab1{120, 120, 7815, 5775};
inline constexpr int kTabStripTwips = 520;

/// SSTab1's tabs: screen readers name the tab bar by its selected tab, and
/// describe each tab by its tip.
struct Tab {
  const char* caption;
  const char* tip;
};
inline constexpr Tab kOptionsTabs[] = {
    {"Ilvea", "Lentezza risposta e colori"},
    {"mIRC Bot", "La modalità mIRC Bot e il testo mandato al client IRC"},
    {"Istruzioni", "Il testo di aiuto"},
    {"Voce", "La voce di Ilvea"},
};
inline constexpr int kIlveaTab = 0;
inline constexpr int kBotTab = 1;   // "mIRC Bot"
inline constexpr int kHelpTab = 2;  // "Istruzioni": the one shown first
inline constexpr int kVoiceTab = 3;

/// The options window's controls, one row a control, frames before what they hold.
inline constexpr Control kOptionsWindowControls[] = {
    {.id = kIdLabel1,
     .name = "Label1",
     .place = {120, 840, 2055, 615},
     .caption = "Ilvea",
     .tab = kIlveaTab,
     .font = FontKind::kScript},
    {.id = kIdLabel3,
     .name = "Label3",
     .place = {120, 1320, 1815, 375},
     .caption = "Lentezza risposta",
     .tab = kIlveaTab,
     .font = FontKind::kText},
    {.id = kIdForm2Text2,
     .name = "Text2",
     .place = {2160, 1320, 2175, 375},
     .caption = "100",
     .accessible_name = "Lentezza risposta",
     .description = "Un valore mostrato soltanto: non cambia la velocità delle risposte",
     .tab = kIlveaTab,
     .kind = ControlKind::kBox},
    {.id = kIdFrame3,
     .name = "Frame3",
     .place = {120, 1920, 5055, 975},
     .caption = "Colori",
     .tab = kIlveaTab,
     .kind = ControlKind::kFrame,
     .font = FontKind::kText},
    {.id = kIdLabel4,
     .name = "Label4",
     .place = {120, 360, 1935, 375},
     .caption = "Background",
     .tab = kIlveaTab,
     .frame = kIdFrame3,
     .font = FontKind::kText},
    {.id = kIdText6,
     .name = "Text6",
     .place = {2160, 360, 2535, 375},
     .caption = "BIANCO",
     .accessible_name = "Background",
     .description = "Il colore di sfondo, in sola lettura",
     .tab = kIlveaTab,
     .frame = kIdFrame3,
     .kind = ControlKind::kBox,
     .read_only = true},
    // "Generale" is disabled: only the bot menu changes bot mode; this shows it.
    {.id = kIdFrame2,
     .name = "Frame2",
     .place = {120, 840, 2175, 1335},
     .caption = "Generale",
     .accessible_name = "Generale",
     .description = "Mostra la modalità mIRC Bot; la cambia soltanto il menu mIRCBot",
     .tab = kBotTab,
     .kind = ControlKind::kFrame,
     .font = FontKind::kText,
     .enabled = false},
    {.id = kIdOption1,
     .name = "Option1",
     .place = {120, 360, 1695, 375},
     .caption = "mIRC Bot Attivato",
     .accessible_name = "mIRC Bot Attivato",
     .description = "Selezionato quando Ilvea parla anche nel client IRC",
     .tab = kBotTab,
     .frame = kIdFrame2,
     .kind = ControlKind::kOption,
     .new_group = true},
    {.id = kIdOption2,
     .name = "Option2",
     .place = {120, 720, 1935, 375},
     .caption = "mIRC Bot Disattivato",
     .accessible_name = "mIRC Bot Disattivato",
     .description = "Selezionato quando Ilvea parla soltanto in questa chat",
     .tab = kBotTab,
     .frame = kIdFrame2,
     .kind = ControlKind::kOption},
    {.id = kIdFrame1,
     .name = "Frame1",
     .place = {2520, 1080, 4935, 855},
     .caption = "DDE Server",
     .tab = kBotTab,
     .kind = ControlKind::kFrame,
     .font = FontKind::kText,
     .new_group = true},
    {.id = kIdLabel2,
     .name = "Label2",
     .place = {120, 360, 2175, 375},
     .caption = "Nome del Server DDE",
     .tab = kBotTab,
     .frame = kIdFrame1,
     .font = FontKind::kText},
    {.id = kIdForm2Text1,
     .name = "Text1",
     .place = {2280, 240, 2535, 375},
     .caption = "mIRC",
     .accessible_name = "Nome del Server DDE",
     .description = "Un nome mostrato soltanto: il collegamento usa sempre il suo",
     .tab = kBotTab,
     .frame = kIdFrame1,
     .kind = ControlKind::kBox,
     .font = FontKind::kText},
    {.id = kIdFrame5,
     .name = "Frame5",
     .place = {120, 2280, 7335, 2175},
     .caption = "Gestione Link DDE",
     .tab = kBotTab,
     .kind = ControlKind::kFrame,
     .font = FontKind::kText},
    {.id = kIdLabel5,
     .name = "Label5",
     .place = {120, 360, 2295, 375},
     .caption = "Testo in uscita",
     .tab = kBotTab,
     .frame = kIdFrame5,
     .font = FontKind::kText},
    {.id = kIdText4,
     .name = "Text4",
     .place = {120, 720, 7095, 375},
     .accessible_name = "Testo in uscita",
     .description = "L'ultimo testo mandato al client IRC",
     .tab = kBotTab,
     .frame = kIdFrame5,
     .kind = ControlKind::kBox},
    {.id = kIdLabel6,
     .name = "Label6",
     .place = {120, 1200, 2055, 255},
     .caption = "Testo in entrata",
     .tab = kBotTab,
     .frame = kIdFrame5,
     .font = FontKind::kText},
    {.id = kIdText5,
     .name = "Text5",
     .place = {120, 1560, 7095, 375},
     .accessible_name = "Testo in entrata",
     .description = "Una casella in cui scrivere liberamente: nessuno la legge",
     .tab = kBotTab,
     .frame = kIdFrame5,
     .kind = ControlKind::kBox},
    {.id = kIdText3,
     .name = "Text3",
     .place = {120, 840, 7455, 4815},
     .accessible_name = "Istruzioni",
     .description = "Il testo di aiuto su Ilvea, in sola lettura",
     .tab = kHelpTab,
     .kind = ControlKind::kTextArea,
     .font = FontKind::kHelp,
     .read_only = true},
    {.id = kIdFrame4,
     .name = "Frame4",
     .place = {120, 840, 7335, 3735},
     .caption = "Voce di Ilvea",
     .tab = kVoiceTab,
     .kind = ControlKind::kFrame},
    // The voice is switched by "parla" in the chat window; these only show a choice.
    {.id = kIdOption3,
     .name = "Option3",
     .place = {240, 360, 2055, 375},
     .caption = "Attiva",
     .accessible_name = "Attiva",
     .description = "Una scelta mostrata soltanto: la voce si accende con parla",
     .tab = kVoiceTab,
     .frame = kIdFrame4,
     .kind = ControlKind::kOption,
     .new_group = true},
    {.id = kIdOption4,
     .name = "Option4",
     .place = {240, 720, 1935, 375},
     .caption = "Disattiva",
     .accessible_name = "Disattiva",
     .description = "Una scelta mostrata soltanto: la voce si spegne con parla",
     .tab = kVoiceTab,
     .frame = kIdFrame4,
     .kind = ControlKind::kOption},
    {.id = kIdShape1,
     .name = "Shape1",
     .place = {2160, 960, 2535, 1335},
     .accessible_name = "Ovale",
     .description = "Un ovale intorno alla scritta sulla voce",
     .tab = kVoiceTab,
     .frame = kIdFrame4,
     .kind = ControlKind::kShape,
     .new_group = true},
    {.id = kIdLabel7,
     .name = "Label7",
     .place = {2280, 1440, 2175, 495},
     .caption = "Ilvea parla solo a lettere...vi assicuro che è uno strazio...",
     .tab = kVoiceTab,
     .frame = kIdFrame4,
     .wraps = true},
    {.id = kIdGoOn,
     .name = "Command1",
     .place = {6240, 5040, 1335, 615},
     .caption = "GO ON!",
     .accessible_name = "GO ON!",
     .description = "Nasconde la finestra delle opzioni, che tiene tutto com'è",
     .tab = kVoiceTab,
     .kind = ControlKind::kButton,
     .new_group = true},
};

/// The row of control `id` of the options window, or nullptr.
const Control* options_control(int id);
/// Where a control of the options window stands in the window's client area.
Twips within_window(const Control& control);

}  // namespace ilvea
