// Where the two windows put their controls, in twips, and the identifiers by
// which the controls and the menu entries are known (a test reads them too).
#pragma once

#include "win32/wnd.h"

namespace ilvea::win32 {

// Form1, the chat window.
inline constexpr Twips kForm1Place{2895, 3270, 8820, 6105};  // the client area's size
inline constexpr Twips kToolbar1{0, 0, 8820, 465};
inline constexpr Twips kImage1{0, 480, 1455, 3615};
inline constexpr Twips kText1{1440, 480, 7335, 4815};
inline constexpr Twips kCommand2{120, 4320, 1215, 615};
inline constexpr Twips kCommand1{120, 5040, 1215, 615};
inline constexpr Twips kText2{1440, 5400, 7335, 375};
inline constexpr Twips kStatusBar1{0, 5805, 8820, 300};
inline constexpr Twips kLine1{0, 0, 9000, 15};  // one pixel high at 96 DPI
inline constexpr int kStatusPanelTwips = 1440;
inline constexpr int kToolButtonPixels = 27;   // at 96 DPI
inline constexpr int kToolImagePixels = 20;    // at 96 DPI
inline constexpr UINT kTimer1Interval = 2000;  // ms

enum Form1Id : int {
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

/// The position of the bot menu "mIRCBot" on the menu bar.
inline constexpr UINT kBotMenuPosition = 2;

// Form2, the options window.
inline constexpr Twips kForm2Place{3135, 2190, 8040, 5955};
inline constexpr Twips kSSTab1{120, 120, 7815, 5775};
inline constexpr int kTabStripTwips = 520;

enum Form2Id : int {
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

// "Cosa so...", the window of what Ilvea knows.
inline constexpr Twips kKnowledgePlace{2400, 1800, 8400, 7140};  // the client area's size
inline constexpr Twips kSearchLabel{120, 165, 1800, 300};
inline constexpr Twips kSearch{1980, 120, 6300, 345};
inline constexpr Twips kSentences{120, 585, 8160, 3300};
inline constexpr Twips kPreview{120, 3975, 8160, 480};
inline constexpr Twips kForget{6840, 4500, 1440, 420};
inline constexpr Twips kForgottenLabel{120, 4665, 3000, 300};
inline constexpr Twips kForgotten{120, 5025, 8160, 1440};
inline constexpr Twips kRestore{5280, 6600, 1440, 420};
inline constexpr Twips kClose{6840, 6600, 1440, 420};

enum KnowledgeId : int {
  kIdSearchLabel = 501,
  kIdSearch,
  kIdSentences,
  kIdPreview,
  kIdForget,
  kIdForgottenLabel,
  kIdForgotten,
  kIdRestore,
  kIdClose,
};

}  // namespace ilvea::win32
