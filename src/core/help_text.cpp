#include <string>

#include "core/messages.h"

namespace ilvea {
namespace {

// The banner line at the top of the text, padded with five blanks on either side.
constexpr char kTitle[] = "Ilvea mIRC Bot Simulazione demenza artificiale";

// Five blanks around the title.
constexpr char kTitlePadding[] = "     ";

// The line end of the text box.
constexpr char kLineEnd[] = "\r\n";

// Who Ilvea is and how she learns. It stops in mid-sentence; kPassage2 carries on from there.
constexpr char kPassage1[] =
    "Ilvea \xE8 l'evoluzione di un vecchio programma di chat che rispondeva soltanto quando "
    "trovava delle parole chiave nelle frasi dell'utente. A differenza del suo predecessore, Ilvea "
    "possiede una specie di coscienza: un grande database che contiene la sua vita, la sua "
    "persona, i suoi gusti e i suoi sentimenti. Ma soprattutto Ilvea pu\xF2 imparare. Quando le "
    "parlate di un argomento che non conosce ve lo fa capire, vi chiede di spiegarglielo e, una "
    "volta che ha capito, non lo dimentica pi\xF9. Potete considerarla un'allieva volenterosa, "
    "sempre desiderosa di ricevere quante pi\xF9 informazioni possibile: pi\xF9 le insegnate, "
    "pi\xF9 cresce, e ogni giorno sa un po' meglio chi \xE8. Inoltre potete farle domande dirette "
    "su di lei, sulla sua vita e sui suoi gusti, e lei vi risponder\xE0 come farebbe una persona "
    "vera. Non aspettatevi per\xF2 una macchina perfetta: Ilvea sbaglia, si confonde e a volte "
    "dice cose senza senso, proprio come ognuno di noi. Del resto, se ci pensate bene, i "
    "meccanismi con cui ragioniamo non sono poi cos\xEC";

// The logic behind her reasoning, with the transitive property as the worked example.
constexpr char kPassage2[] =
    " misteriosi: si fondano su semplici propriet\xE0 della logica, come la commutativa, la "
    "biiettiva e la transitiva. Prendiamo la transitiva: SE A=B e B=C allora A=C. Quindi, se Mario "
    "\xE8 un uomo e ogni uomo \xE8 un mammifero, allora Mario \xE8 un mammifero. Ilvea applica "
    "esattamente questo meccanismo alle cose che le insegnate e ne ricava conclusioni nuove: in "
    "altre parole, Ilvea ragiona. ";

// Her moods, the text editor and the second-to-first person answers, then the closing plea.
constexpr char kPassage3[] =
    "Ilvea ha anche dei sentimenti: a volte \xE8 triste e a volte \xE8 felice, a seconda di quanto "
    "tempo la lasciate senza dirle una parola e di quello che le dite. Attenzione: se la trattate "
    "male potrebbe non rivolgervi mai pi\xF9 la parola! Ilvea dispone inoltre di un potente editor "
    "di testo. Se le fate una domanda in seconda persona vi risponder\xE0 in prima persona, una "
    "caratteristica tutt'altro che banale. iNSEGNATELE PIU' COSE POSSIBILE!";

}  // namespace

std::string help_text() {
  // The three passages run on with nothing between them; the text box wraps them as one
  // paragraph.
  std::string text;
  text += kLineEnd;
  text += kTitlePadding;
  text += kTitle;
  text += kTitlePadding;
  text += kLineEnd;
  text += kPassage1;
  text += kPassage2;
  text += kPassage3;
  return text;
}

}  // namespace ilvea
