// Whole sessions through ilvea-console: a knowledge file and a script of lines
// in; standard output and the knowledge, names and log files out, byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "console_run.h"

namespace ilvea::testing {
namespace {

const std::string kDashes = std::string(43, '-') + "\r\n";

// The transcript of said lines on standard output: each ends with LF and the
// prompt ">".
std::string said(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n>";
  return text;
}

class ConsoleSessionTest : public ::testing::Test {
 protected:
  ConsoleRun run(const std::string& input, const std::string& clock = "10:30:00") {
    return run_console({"--dir", folder.path().string(), "--clock", clock}, input,
                       {"LC_ALL=C.UTF-8"});
  }
  TempFolder folder;
};

TEST_F(ConsoleSessionTest, WholeSessionLeavesExactFiles) {
  folder.write("replicante.txt", "il mare \xE8 blu . \r\nLuca ama la pizza . \r\n");
  const ConsoleRun result =
      run("ciao sono Marco\n"
          "il cielo \xC3\xA8 grigio\n"
          "grigio?\r\n"
          "come ti chiami?\n"
          "che ore sono?\n"
          "/salva\n"
          "/nuova\n"
          "/salva\n"
          "/assimila\n"
          "io sono Ilvea\n"
          "/assimila\n"
          "//slash\n"
          "/nuova\rche fai?\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");

  const std::string before_save =
      said({">caricamento database...", "Ilvea connected", "Buongiorno...", "ciao sono Marco",
            "piacere di conoscerti Marco", "il cielo \xC3\xA8 grigio", "s\xC3\xAC...ho capito",
            "grigio?", " il cielo \xC3\xA8 grigio  ", "come ti chiami?", "non lo so...",
            "che ore sono?", "sono le ore 10:30:00"});
  EXPECT_EQ(result.out,
            before_save + said({"file log salvato"}) + "\n" +
                said({"file log salvato",
                      "tutto quello che sar\xC3\xA0 digitato verr\xC3\xA0 automaticamente "
                      "assimilato nel database...please non scrivere cazzate...",
                      "io sono Ilvea", "s\xC3\xAC...ho capito",
                      "modalit\xC3\xA0 assimilazione disattivata", "/slash"}) +
                "\n" + said({"che fai?", "parlo con te"}));

  EXPECT_EQ(folder.read("replicante.txt"),
            "il mare \xE8 blu . \r\nLuca ama la pizza . \r\n"
            "il cielo \xE8 grigio  . \r\n"
            "io sono Ilvea . \r\n");
  EXPECT_EQ(folder.read("voc.ilvea.txt"), "Marco . \r\n");
  // The log is Windows-1252 with CR LF line ends, as the transcript is held:
  // standard output is the same text in UTF-8 with LF.
  std::string log_before_save = before_save;
  for (const auto& [utf8, cp1252] :
       {std::pair{"\xC3\xA8", "\xE8"}, std::pair{"\xC3\xAC", "\xEC"}, std::pair{"\n", "\r\n"}}) {
    for (std::size_t at = 0; (at = log_before_save.find(utf8, at)) != std::string::npos;) {
      log_before_save.replace(at, std::string_view(utf8).size(), cp1252);
      at += std::string_view(cp1252).size();
    }
  }
  EXPECT_EQ(folder.read("IlveaLOG.txt"), log_before_save + kDashes + kDashes);
}

// A long session keeps its transcript in a spool file without a name: the log
// saves exactly what was said since the new chat, and the folder holds no
// other file, during the run or after it.
TEST_F(ConsoleSessionTest, LongSessionSavesTheTranscriptSinceTheNewChat) {
  folder.write("replicante.txt", "il mare blu . \r\n");  // the same in UTF-8
  std::string input;
  for (int i = 0; i < 50000; ++i) input += "prima " + std::to_string(i) + "\n";
  input += "/nuova\n";
  for (int i = 0; i < 150000; ++i) input += "dopo " + std::to_string(i) + " mare\n";
  input += "/salva\n";
  const ConsoleRun result = run(input);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::size_t start = result.out.find("dopo 0 mare\n>");
  const std::size_t end = result.out.rfind("file log salvato\n>");
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  std::string log;
  for (const char c : std::string_view(result.out).substr(start, end - start)) {
    if (c == '\n') log += '\r';
    log += c;
  }
  // Megabytes each: told by their sizes, not printed.
  const std::string saved = folder.read("IlveaLOG.txt");
  EXPECT_TRUE(saved == log + kDashes) << saved.size() << " bytes saved of " << log.size() + 45;
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  // No spool is left behind (the access code's guard file may be there).
  std::erase(files, ".ilvea_accesso");
  EXPECT_EQ(files, (std::vector<std::string>{"IlveaLOG.txt", "replicante.txt"}));
}

// The carried token grows past the knowledge's own size and opens the fragment
// that is said, whole.
TEST_F(ConsoleSessionTest, CarriedTokenLongerThanTheKnowledgeIsSaidWhole) {
  const struct {
    const char* knowledge;
    const char* input;
    std::initializer_list<std::string> said_after_start;
  } cases[] = {
      {"chi.chiami  chiamo  \r\n",
       "chiamo chiamo\n",
       {"chiamo chiamo", "chiami  chiamo  chichichi"}},
      {"Luca ",
       "Luca\nLuca\na \xC3\xA8 b\nLuca\n",
       {"Luca", "Luca", "a \xC3\xA8 b", "s\xC3\xAC...ho capito", "Luca",
        "Luca Luca Luca a \xC3\xA8 b  "}},
  };
  for (const auto& c : cases) {
    folder.write("replicante.txt", c.knowledge);
    const ConsoleRun result = run(c.input, "15:00:00");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              said({">caricamento database...", "Ilvea connected"}) + said(c.said_after_start))
        << c.knowledge;
  }
}

TEST_F(ConsoleSessionTest, AccessCodeUnlocksTheBotMenuAndNeverShows) {
  folder.write("replicante.txt", "");
  const ConsoleRun result =
      run("/bot attiva\n"
          "52907418\n"
          "/bot saluta\n"
          "/bot mirc\n"
          "/salva\n");
  ASSERT_EQ(result.status, 0);
  EXPECT_NE(result.err.find("bloccato"), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("52907418"), std::string::npos);
  EXPECT_NE(result.out.find(said({"********", "PASSWORD RICONOSCIUTA MENU' mIRC BOT ABILITATO",
                                  "Modalit\xC3\xA0 mIRC Bot non attivata"})),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.err.find("questo comando \xC3\xA8 inutile"), std::string::npos) << result.err;
  EXPECT_EQ(folder.read("IlveaLOG.txt").find("52907418"), std::string::npos);
}

// In a pipe standard output is the transcript alone: a message box, a failure
// or a notice goes to standard error and splits no line of it.
TEST_F(ConsoleSessionTest, WhatIsToldBesideTheChatLeavesStandardOutputTheTranscript) {
  const struct {
    const char* name;
    const char* device;  // of the voice
    std::string input, told;
    std::string quiet;  // the same chat, where nothing is told beside it
  } cases[] = {
      {"message box", "null", "52907418\nche fai?\n/bot mirc\nciao\n",
       "questo comando \xC3\xA8 inutile", "52907418\nche fai?\nciao\n"},
      {"help", "null", "che fai?\n/istruzioni\nciao\n",
       "Ilvea mIRC Bot Simulazione demenza artificiale", "che fai?\nciao\n"},
      {"unknown command", "null", "che fai?\n/boh\nciao\n",
       "ilvea-console: comando sconosciuto: /boh ", "che fai?\nciao\n"},
      {"missing audio device", "ilvea_no_such_device", "/parla\nche fai?\nciao\n",
       "ilvea-console: La voce non pu\xC3\xB2 parlare", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder.write("replicante.txt", "");
    folder.write("ilvea.ini", std::string("[voice]\ndevice = ") + c.device + "\n");
    const ConsoleRun told = run(c.input);
    ASSERT_EQ(told.status, 0) << told.err;
    EXPECT_NE(told.err.find(c.told), std::string::npos) << told.err;
    EXPECT_NE(told.out.find("\n>ciao\n>"), std::string::npos) << told.out;
    folder.write("ilvea.ini", "[voice]\ndevice = null\n");
    const ConsoleRun quiet = run(c.quiet.empty() ? c.input : c.quiet);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(told.out, quiet.out);
  }
}

TEST_F(ConsoleSessionTest, NewAccessCodeReplacesTheDefault) {
  folder.write("replicante.txt", "");
  const ConsoleRun set =
      run_console({"--dir", folder.path().string(), "--set-access-code"}, "parola-segreta1\n");
  ASSERT_EQ(set.status, 0) << set.err;
  const std::string settings = folder.read("ilvea.ini");
  EXPECT_EQ(settings.find("parola-segreta"), std::string::npos);
  EXPECT_NE(settings.find("access_code = $argon2id$"), std::string::npos) << settings;

  const ConsoleRun result = run("52907418\nparola-segreta1\n");
  // The old code is no code now, and like any line that may be one it is masked.
  EXPECT_EQ(result.out.find("52907418"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(">********\n>***************\n>PASSWORD RICONOSCIUTA"),
            std::string::npos)
      << result.out;

  const struct {
    const char* code;
    const char* told;
  } refused[] = {{"due parole1", "una sola parola"},
                 {"corto1", "almeno 8 caratteri"},
                 {"senzacifre", "almeno una cifra"}};
  for (const auto& c : refused) {
    const ConsoleRun bad = run_console({"--dir", folder.path().string(), "--set-access-code"},
                                       std::string(c.code) + "\n");
    EXPECT_EQ(bad.status, 1) << c.code;
    EXPECT_NE(bad.err.find(c.told), std::string::npos) << bad.err;
    EXPECT_EQ(folder.read("ilvea.ini"), settings) << c.code;
  }
}

// Two --set-access-code at once, many times: each tells the truth, and the
// settings hold one of the two codes, whole.
TEST_F(ConsoleSessionTest, NewAccessCodesSetSideBySideReportWhatWasStored) {
  folder.write("replicante.txt", "");
  const std::vector<std::string> set = {"--dir", folder.path().string(), "--set-access-code"};
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    ConsoleRun first, second;
    std::thread one([&] { first = run_console(set, "primo-codice1\n"); });
    std::thread two([&] { second = run_console(set, "secondo-codice2\n"); });
    one.join();
    two.join();
    const ConsoleRun chat = run("primo-codice1\nsecondo-codice2\n");
    // The two codes are masked as 13 and 15 "*".
    const bool first_opens = chat.out.find(">*************\n>PASSWORD") != std::string::npos;
    const bool second_opens = chat.out.find(">***************\n>PASSWORD") != std::string::npos;
    EXPECT_NE(first_opens, second_opens) << chat.out;
    for (const ConsoleRun* reported : {&first, &second}) {
      EXPECT_EQ(reported->status, 0) << reported->err;
      EXPECT_NE(reported->out.find("codice di accesso cambiato"), std::string::npos);
    }
  }
}

// Runs side by side share one count of wrong codes. The clock stands still,
// so the first pause never ends: two runs of three wrong codes each make six,
// and the sixth waits, in whichever run it comes; the next run waits too.
TEST_F(ConsoleSessionTest, RunsSideBySideShareOneCountOfWrongCodes) {
  folder.write("replicante.txt", "");
  ConsoleRun first, second;
  std::thread one([&] { first = run("sbagliato1\nsbagliato2\nsbagliato3\n"); });
  std::thread two([&] { second = run("errato001\nerrato002\nerrato003\n"); });
  one.join();
  two.join();
  const std::string wait = "troppi tentativi: riprova fra 1 secondo";
  const auto told = [&](const ConsoleRun& r) { return r.err.find(wait) != std::string::npos; };
  EXPECT_NE(told(first), told(second)) << first.err << second.err;
  const ConsoleRun after = run("52907418\n");
  EXPECT_EQ(after.out.find("PASSWORD"), std::string::npos) << after.out;
  EXPECT_NE(after.err.find(wait), std::string::npos) << after.err;
}

// The access code as a user meets it on a pipe: wrong candidates, repeated or
// taking turns, are remembered and bring no pause, so the right code still
// unlocks; a new code given with Windows line ends, or whose only digit is 9,
// is set and then unlocks.
TEST_F(ConsoleSessionTest, AccessCodeAfterWrongTriesAndFromWindowsPipes) {
  std::string same_wrong;
  std::string two_wrong;
  for (int i = 0; i < 6; ++i) same_wrong += "12345678\n";
  for (int i = 0; i < 3; ++i) two_wrong += "12345678\n87654321\n";
  const struct {
    const char* name;
    std::string new_code;  // piped to --set-access-code first; empty: the default holds
    std::string lines;
  } cases[] = {
      {"the same wrong word six times", "", same_wrong + "52907418\n"},
      {"two wrong words taking turns", "", two_wrong + "52907418\n"},
      {"a new code piped with CR LF", "parola-segreta1\r\n", "parola-segreta1\r\n"},
      {"a code whose only digit is 9", "segreta9\n", "segreta9\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder of its own: the count of wrong codes is kept in the folder.
    const TempFolder own;
    own.write("replicante.txt", "");
    const std::string dir = own.path().string();
    if (!c.new_code.empty()) {
      const ConsoleRun set = run_console({"--dir", dir, "--set-access-code"}, c.new_code);
      ASSERT_EQ(set.status, 0) << set.err;
    }
    const ConsoleRun result =
        run_console({"--dir", dir, "--clock", "10:30:00"}, c.lines, {"LC_ALL=C.UTF-8"});
    EXPECT_NE(result.out.find("PASSWORD RICONOSCIUTA"), std::string::npos)
        << result.out << result.err;
  }
}

// Settings with several damaged lines name the first, where a reader starts.
TEST_F(ConsoleSessionTest, DamagedSettingsNameTheirFirstBadLine) {
  folder.write("replicante.txt", "");
  folder.write("ilvea.ini", "[bot]\nnon un'impostazione\naccess_code = x\nneppure questa\n");
  const ConsoleRun result = run("52907418\n");
  EXPECT_NE(result.err.find("la riga 2 di ilvea.ini"), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("PASSWORD RICONOSCIUTA"), std::string::npos) << result.out;
}

TEST_F(ConsoleSessionTest, TimerPromptsAndTheFarewellEndsTheRun) {
  folder.write("replicante.txt", "");
  const ConsoleRun result =
      run("io sono Anna\n/tick 30\n/tick\n/tick 400\nnever read\n", "03:00:00");
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.out, said({">caricamento database...", "Ilvea connected",
                              "che vuoi a quest'ora??? stavo dormendo!", "io sono Anna",
                              "piacere di conoscerti Anna", "Anna che cosa stai facendo?",
                              "Anna che cosa stai facendo?", "Anna che cosa stai facendo?",
                              "mi prendi per il culo? allora tanti saluti"}));
}

// A sentence taught wrong is found, forgotten, no longer said, and brought
// back; the lists go to the terminal and never into the saved log.
TEST_F(ConsoleSessionTest, SentencesAreFoundForgottenAndRestored) {
  const std::string knowledge = "il gatto \xE8 nero . \r\nil cane dorme . \r\n";
  folder.write("replicante.txt", knowledge);
  const ConsoleRun result =
      run("/sai GATTO\n"
          "/dimentica 1\n"
          "gatto?\n"
          "il gatto \xC3\xA8 verde\n"
          "/annulla\n"
          "/dimenticati\n"
          "/ripristina 1\n"
          "gatto?\n"
          "/salva\n"
          "/dimentica 7\n"
          "/ripristina uno\n");
  ASSERT_EQ(result.status, 0) << result.err;
  // The lists go to standard error, beside the notices: standard output is the
  // transcript alone.
  EXPECT_EQ(result.err,
            "Le frasi con \xC2\xABGATTO\xC2\xBB, la pi\xC3\xB9 recente per prima:\n"
            "1. il gatto \xC3\xA8 nero . \n"
            "A \xC2\xABGATTO\xC2\xBB Ilvea direbbe: \xC2\xABil gatto \xC3\xA8 nero \xC2\xBB\n"
            "Frasi dimenticate: 1 (/dimenticati le mostra)\n"
            "Ho dimenticato l'ultima frase imparata: \xC2\xABil gatto \xC3\xA8 verde  . \xC2\xBB\n"
            "Le frasi dimenticate (/ripristina N le riporta):\n"
            "1. il gatto \xC3\xA8 nero . \n"
            "2. il gatto \xC3\xA8 verde  . \n"
            "Frasi ripristinate: 1\n"
            "ilvea-console: nessuna frase numero 7: mostrale prima con /sai PAROLA\n"
            "ilvea-console: /ripristina vuole i numeri delle frasi mostrate da /dimenticati: "
            "uno\n");
  EXPECT_EQ(result.out,
            said({">caricamento database...", "Ilvea connected", "Buongiorno...", "gatto?",
                  "non lo so...", "il gatto \xC3\xA8 verde", "s\xC3\xAC...ho capito", "gatto?",
                  "il gatto \xC3\xA8 nero ", "file log salvato"}));
  // The knowledge file only grew; the forgotten file names lines, it holds no text.
  EXPECT_EQ(folder.read("replicante.txt"), knowledge + "il gatto \xE8 verde  . \r\n");
  const std::string forgotten = folder.read("dimenticate.txt");
  EXPECT_EQ(forgotten.find("gatto"), std::string::npos) << forgotten;
  const std::string log = folder.read("IlveaLOG.txt");
  EXPECT_EQ(log.find("direbbe"), std::string::npos) << log;
  EXPECT_EQ(log.find("nero . "), std::string::npos) << log;
}

// A knowledge line written by hand may hold any byte: the lists and the
// preview show its controls as blanks, never raw on the terminal.
TEST_F(ConsoleSessionTest, KnowledgeListsShowNoControls) {
  folder.write("replicante.txt", "\x1B]0;preso\x07il gatto \x81 dorme . \r\n");
  const ConsoleRun result = run("/sai gatto\n/annulla\n/dimenticati\n");
  ASSERT_EQ(result.status, 0) << result.err;
  for (const char control : {'\x1B', '\x07'}) {
    EXPECT_EQ(result.err.find(control), std::string::npos) << result.err;
  }
  EXPECT_EQ(result.err.find("\xC2\x81"), std::string::npos) << "C1 as UTF-8: " << result.err;
  EXPECT_NE(result.err.find("1.  ]0;preso il gatto   dorme . "), std::string::npos) << result.err;
}

TEST_F(ConsoleSessionTest, BadCommandsAreRefusedAndChangeNothing) {
  folder.write("replicante.txt", "");
  const ConsoleRun result = run("/boh\n/tick zero\n/tick -3\n/bot saluta\n");
  ASSERT_EQ(result.status, 0);
  EXPECT_NE(result.err.find("comando sconosciuto: /boh"), std::string::npos);
  EXPECT_NE(result.err.find("/tick vuole un numero intero positivo"), std::string::npos);
  EXPECT_NE(result.err.find("bloccato"), std::string::npos);
  EXPECT_EQ(result.out, said({">caricamento database...", "Ilvea connected", "Buongiorno..."}));
}

TEST_F(ConsoleSessionTest, MissingKnowledgeFileEndsWithStatusOne) {
  const ConsoleRun result = run("ciao\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("replicante.txt"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(folder.path().string()), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "replicante.txt"));
}

// Files that cannot take an append (a full disk is in console_faults.sh).
TEST_F(ConsoleSessionTest, RefusedAppendsConfirmNothingAndGoOn) {
  folder.write("replicante.txt", "");
  std::filesystem::rename(folder.path() / "replicante.txt", folder.path() / "real.txt");
  std::filesystem::create_symlink("/dev/full", folder.path() / "replicante.txt");
  std::filesystem::create_symlink("/dev/full", folder.path() / "IlveaLOG.txt");
  std::filesystem::create_directory(folder.path() / "voc.ilvea.txt");  // cannot be written
  const ConsoleRun result = run("il cielo \xC3\xA8 blu\n/salva\nciao sono Marco\nche fai?\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.find("ho capito"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("file log salvato"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("parlo con te"), std::string::npos) << "the program goes on";
  EXPECT_NE(result.err.find("Non ho potuto imparare la frase"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("\xC3\xA8 un collegamento simbolico"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("Il log non \xC3\xA8 stato salvato"), std::string::npos);
  EXPECT_NE(result.err.find("Il nome non \xC3\xA8 stato salvato"), std::string::npos);
}

// A character that Windows-1252 cannot hold never becomes a "?" that would make
// a statement a question: the line is learned and answered as the same line
// with its nearest plain letters, or without the character.
TEST_F(ConsoleSessionTest, CharactersOutsideWindows1252) {
  const struct {
    const char* name;
    std::string typed, plain, question;
  } cases[] = {
      {"emoji", "il cielo \xC3\xA8 blu \xF0\x9F\x98\x80", "il cielo \xC3\xA8 blu ", "cielo?"},
      {"letters", "\xC5\x81uk\xC3\xA1s \xC3\xA8 di B\xC5\x91ny", "Luk\xC3\xA1s \xC3\xA8 di Bony",
       "Bony?"},
      {"dashes", "il cielo \xE2\x80\x90 blu \xC3\xA8 grigio", "il cielo - blu \xC3\xA8 grigio",
       "grigio?"},
      {"lone continuation byte", "il mare \x80\xC3\xA8 verde", "il mare \xC3\xA8 verde", "mare?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& question = c.question;
    TempFolder plain_folder;
    folder.write("replicante.txt", "");
    plain_folder.write("replicante.txt", "");
    const ConsoleRun typed = run(c.typed + "\n" + question + "\n");
    const ConsoleRun plain =
        run_console({"--dir", plain_folder.path().string(), "--clock", "10:30:00"},
                    c.plain + "\n" + question + "\n", {"LC_ALL=C.UTF-8"});
    ASSERT_EQ(typed.status, 0) << typed.err;
    EXPECT_NE(typed.out.find("ho capito"), std::string::npos) << typed.out;
    EXPECT_EQ(typed.out.find("non lo so"), std::string::npos) << typed.out;
    EXPECT_EQ(typed.out.substr(typed.out.find(question)),
              plain.out.substr(plain.out.find(question)));
    EXPECT_EQ(folder.read("replicante.txt"), plain_folder.read("replicante.txt"));
    EXPECT_NE(folder.read("replicante.txt"), "");
  }
}

TEST_F(ConsoleSessionTest, ArbitraryBytesInTheKnowledgeFile) {
  std::string bytes;
  unsigned state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1103515245 + 12345;
    bytes += static_cast<char>(state >> 16);
  }
  bytes += std::string("\0\r\r\n\xFF\xFE . gatto nero . ", 21);
  folder.write("replicante.txt", bytes);
  const ConsoleRun result = run("gatto?\nnero?\n\xFF\xFE?\nche fai?\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("parlo con te"), std::string::npos);
  EXPECT_EQ(folder.read("replicante.txt"), bytes);
}

// A said line reaches a pipe as UTF-8 whatever its bytes and where they fall
// in the words that are copied whole: the printable ASCII and Latin-1 bytes and
// signs of 0x80 to 0x9F (but "[", which hides what follows), after each length
// of a plain lead.
TEST_F(ConsoleSessionTest, EveryPrintableByteReachesAPipeAsUtf8) {
  std::string held = "\x80\x85\x96";
  std::string utf8 = "\xE2\x82\xAC\xE2\x80\xA6\xE2\x80\x93";
  for (int b = 0x20; b < 0x100; ++b) {
    if (b == ',' || b == '.' || b == '[' || (b >= 0x7F && b < 0xA0)) continue;
    held += static_cast<char>(b);
    if (b < 0x80) {
      utf8 += static_cast<char>(b);
    } else {
      utf8 += static_cast<char>(0xC0 | (b >> 6));
      utf8 += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  for (std::size_t lead = 0; lead < 8; ++lead) {
    SCOPED_TRACE(lead);
    const std::string plain(lead, 'a');
    folder.write("replicante.txt", plain + held + " mare . \r\n");
    const ConsoleRun result = run("mare?\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\n>" + plain + utf8 + " mare \n>"), std::string::npos) << result.out;
  }
}

// The control characters of a line (C0, DEL, C1): none reaches the terminal,
// the knowledge, names or log file or the IRC client as it is. Each is a blank
// from where it comes in, a typed line or a knowledge line, so a statement is
// learned with blanks, a name ends at one, and a said fragment shows them; a
// command that quotes what was typed shows blanks too.
TEST_F(ConsoleSessionTest, ControlCharactersBecomeBlanksEverywhere) {
  const struct {
    const char* name;
    std::string typed;    // in a typed line, UTF-8
    std::string held;     // in a knowledge line, Windows-1252
    std::string blanked;  // what both become
  } cases[] = {
      {"NUL", std::string(1, '\0'), std::string(1, '\0'), " "},
      {"tab", "\t", "\t", " "},
      {"title escape", "\x1B]0;TITOLO\x07", "\x1B]0;TITOLO\x07", " ]0;TITOLO "},
      {"cursor moves",
       "\x1B"
       "7\b\x0B\x0C\x1B"
       "8",
       "\x1B"
       "7\b\x0B\x0C\x1B"
       "8",
       " 7    8"},
      {"CTCP marker",
       "\x01"
       "ACTION x\x01",
       "\x01"
       "ACTION x\x01",
       " ACTION x "},
      {"DEL", "\x7F", "\x7F", " "},
      {"C1 control", "\xC2\x81\xC2\x9D", "\x81\x9D", "  "},
  };
  const std::filesystem::path fifo = folder.path() / "irc";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Read and written here, so the pipe has a reader and never ends.
  const int pipe = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(pipe, 0);
  folder.write("ilvea.ini", "[irc]\nlink = fifo\nfifo = " + fifo.string() + "\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* file : {"voc.ilvea.txt", "IlveaLOG.txt"}) {
      std::filesystem::remove(folder.path() / file);
    }
    const std::string knowledge = "il mare " + c.held + " \xE8 verde . \r\n";
    folder.write("replicante.txt", knowledge);
    const ConsoleRun result =
        run("52907418\n/bot attiva\nil cielo " + c.typed + " \xC3\xA8 blu\nmare?\nciao sono Marco" +
            c.typed + "x\n/salva\n/x" + c.typed + "\n");
    ASSERT_EQ(result.status, 0) << result.err;
    std::string relayed(1 << 16, '\0');
    const ssize_t size = ::read(pipe, relayed.data(), relayed.size());
    relayed.resize(size > 0 ? static_cast<std::size_t>(size) : 0);

    EXPECT_NE(
        result.out.find(said({"il cielo " + c.blanked + " \xC3\xA8 blu", "s\xC3\xAC...ho capito",
                              "mare?", "il mare " + c.blanked + " \xC3\xA8 verde ",
                              "ciao sono Marco" + c.blanked + "x", "piacere di conoscerti Marco"})),
        std::string::npos)
        << result.out;
    EXPECT_EQ(folder.read("replicante.txt"),
              knowledge + "il cielo " + c.blanked + " \xE8 blu  . \r\n");
    EXPECT_EQ(folder.read("voc.ilvea.txt"), "Marco . \r\n");
    EXPECT_NE(relayed.find("\n*il mare " + c.blanked + " \xC3\xA8 verde \n"), std::string::npos)
        << relayed;
    // Nothing anywhere holds a control but the line ends: no C0 nor DEL, no C1
    // in UTF-8 (C2 80 to C2 9F), no undefined byte of Windows-1252.
    const auto controls = [](const std::string& text, bool utf8) {
      std::size_t found = 0;
      for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        const bool c1 = utf8 ? b == 0xC2 && i + 1 < text.size() &&
                                   (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80
                             : b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        if ((b < 0x20 && b != '\r' && b != '\n') || b == 0x7F || c1) ++found;
      }
      return found;
    };
    EXPECT_EQ(controls(result.out, true), 0u) << "standard output";
    EXPECT_EQ(controls(result.err, true), 0u) << "standard error";
    EXPECT_NE(result.err.find("comando sconosciuto: /x "), std::string::npos) << result.err;
    EXPECT_EQ(controls(relayed, true), 0u) << "the IRC client";
    EXPECT_EQ(controls(folder.read("replicante.txt").substr(knowledge.size()), false), 0u);
    EXPECT_EQ(controls(folder.read("IlveaLOG.txt"), false), 0u) << "the log";
  }
  ::close(pipe);
}

}  // namespace
}  // namespace ilvea::testing
