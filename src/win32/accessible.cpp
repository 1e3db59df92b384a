#include "win32/accessible.h"

// initguid.h first: the service's identifiers are defined here.
#include <initguid.h>
// windows.h first: commctrl.h needs its types.
#include <commctrl.h>
#include <oleacc.h>

#include "win32/layout.h"

namespace ilvea::win32 {
namespace {

constexpr wchar_t kNewChat[] = L"Svuota la conversazione e la riga di scrittura";

const AccessibleText kTexts[] = {
    // Form1.
    {kIdToolbar1, 0, L"Barra degli strumenti",
     L"Cinque pulsanti: ognuno comincia una nuova chattata"},
    {kIdToolbar1, kIdButton1, L"Nuova chattata (occhio)", kNewChat},
    {kIdToolbar1, kIdButton1 + 1, L"Nuova chattata (spunta)", kNewChat},
    {kIdToolbar1, kIdButton1 + 2, L"Nuova chattata (dischetto)", kNewChat},
    {kIdToolbar1, kIdButton1 + 3, L"Nuova chattata (chiave inglese)", kNewChat},
    {kIdToolbar1, kIdButton1 + 4, L"Nuova chattata (faccina)", kNewChat},
    {kIdImage1, 0, L"Ilvea", L"Il ritratto di Ilvea"},
    {kIdText1, 0, L"Conversazione",
     L"Le tue righe e le risposte di Ilvea, in sola lettura; quello che scrivi qui va nella "
     L"riga di scrittura"},
    {kIdCommand2, 0, L"parla",
     L"Accende o spegne la voce che compita le risposte lettera per lettera"},
    {kIdCommand1, 0, L"modalit\u00e0 assimila",
     L"Accende o spegne l'apprendimento di ogni riga che scrivi"},
    {kIdText2, 0, L"Scrivi a Ilvea", L"Scrivi una riga e premi Invio per mandarla a Ilvea"},
    {kIdStatusBar1, 0, L"Barra di stato", L"Mostra il nome ilvea"},
    // Form2: the tabs are read by their captions and described by their contents.
    {kIdSSTab1, 1, L"Ilvea", L"Lentezza risposta e colori"},
    {kIdSSTab1, 2, L"mIRC Bot", L"La modalit\u00e0 mIRC Bot e il testo mandato al client IRC"},
    {kIdSSTab1, 3, L"Istruzioni", L"Il testo di aiuto"},
    {kIdSSTab1, 4, L"Voce", L"La voce di Ilvea"},
    {kIdForm2Text2, 0, L"Lentezza risposta",
     L"Un valore mostrato soltanto: non cambia la velocit\u00e0 delle risposte"},
    {kIdText6, 0, L"Background", L"Il colore di sfondo, in sola lettura"},
    {kIdFrame2, 0, L"Generale",
     L"Mostra la modalit\u00e0 mIRC Bot; la cambia soltanto il menu mIRCBot"},
    {kIdOption1, 0, L"mIRC Bot Attivato", L"Selezionato quando Ilvea parla anche nel client IRC"},
    {kIdOption2, 0, L"mIRC Bot Disattivato",
     L"Selezionato quando Ilvea parla soltanto in questa chat"},
    {kIdForm2Text1, 0, L"Nome del Server DDE",
     L"Un nome mostrato soltanto: il collegamento usa sempre il suo"},
    {kIdText4, 0, L"Testo in uscita", L"L'ultimo testo mandato al client IRC"},
    {kIdText5, 0, L"Testo in entrata",
     L"Una casella in cui scrivere liberamente: nessuno la legge"},
    {kIdText3, 0, L"Istruzioni", L"Il testo di aiuto su Ilvea, in sola lettura"},
    {kIdOption3, 0, L"Attiva", L"Una scelta mostrata soltanto: la voce si accende con parla"},
    {kIdOption4, 0, L"Disattiva", L"Una scelta mostrata soltanto: la voce si spegne con parla"},
    {kIdShape1, 0, L"Ovale", L"Un ovale intorno alla scritta sulla voce"},
    {kIdGoOn, 0, L"GO ON!", L"Nasconde la finestra delle opzioni, che tiene tutto com'\u00e8"},
    // "Cosa so...".
    {kIdSearch, 0, L"Cerca una parola",
     L"Mostra solo le frasi che contengono la parola; vuoto, tutte"},
    {kIdSentences, 0, L"Frasi che so",
     L"La pi\u00f9 recente per prima; Canc dimentica quelle scelte"},
    {kIdPreview, 0, L"Anteprima", L"Che cosa direbbe Ilvea alla parola cercata"},
    {kIdForget, 0, L"Dimentica", L"Ilvea dimentica le frasi scelte; Ctrl+Z le riporta"},
    {kIdForgotten, 0, L"Frasi dimenticate",
     L"Le frasi che Ilvea ha dimenticato, nell'ordine del file"},
    {kIdRestore, 0, L"Ripristina", L"Ilvea torna a sapere le frasi dimenticate scelte"},
    {kIdClose, 0, L"Chiudi", L"Nasconde questa finestra"},
};

struct Search {
  int id;
  HWND found;
};

BOOL CALLBACK find_child(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  if (GetDlgCtrlID(child) != search->id) return TRUE;
  search->found = child;
  return FALSE;
}

// The accessible child of `control` that `item` means, or -1 when it has none.
LONG child_of(HWND control, const AccessibleText& text) {
  if (text.item == 0) return CHILDID_SELF;
  if (text.id != kIdToolbar1) return text.item;
  // A toolbar's children are its buttons and separators in their order, from 1.
  const LRESULT index = SendMessageW(control, TB_COMMANDTOINDEX, text.item, 0);
  return index < 0 ? -1 : static_cast<LONG>(index) + 1;
}

}  // namespace

std::span<const AccessibleText> accessible_texts() { return kTexts; }

bool describe_controls(HWND window) {
  IAccPropServices* service = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAccPropServices, reinterpret_cast<void**>(&service)))) {
    return false;
  }
  bool done = true;
  for (const AccessibleText& text : kTexts) {
    Search search{text.id, nullptr};
    EnumChildWindows(window, find_child, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) continue;  // the other window's
    const LONG child = child_of(search.found, text);
    if (child < 0) continue;
    const auto object = static_cast<DWORD>(OBJID_CLIENT);
    done &=
        SUCCEEDED(service->SetHwndPropStr(search.found, object, child, PROPID_ACC_NAME, text.name));
    done &= SUCCEEDED(service->SetHwndPropStr(search.found, object, child, PROPID_ACC_DESCRIPTION,
                                              text.description));
  }
  service->Release();
  return done;
}

}  // namespace ilvea::win32
