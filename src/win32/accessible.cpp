#include "win32/accessible.h"

// initguid.h first: the service's identifiers are defined here.
#include <initguid.h>
// windows.h first: commctrl.h needs its types.
#include <commctrl.h>
#include <oleacc.h>

#include "win32/layout.h"
#include "win32/wide.h"

namespace ilvea::win32 {
namespace {

// "Cosa so...".
const AccessibleText kKnowledgeTexts[] = {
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

const std::vector<AccessibleText>& accessible_texts() {
  static const std::vector<AccessibleText> texts = [] {
    std::vector<AccessibleText> all;
    const auto add = [&all](int id, int item, const char* name, const char* description) {
      if (*name != '\0') all.push_back({id, item, from_utf8(name), from_utf8(description)});
    };
    for (const Control& control : kChatWindowControls) {
      add(control.id, 0, control.accessible_name, control.description);
    }
    for (const ToolButton& button : kToolButtons) {
      add(kIdToolbar1, button.id, button.accessible_name, kToolButtonDescription);
    }
    // The tabs are read by their captions and described by their contents.
    for (int tab = 0; tab < static_cast<int>(std::size(kOptionsTabs)); ++tab) {
      add(kIdSSTab1, tab + 1, kOptionsTabs[tab].caption, kOptionsTabs[tab].tip);
    }
    for (const Control& control : kOptionsWindowControls) {
      add(control.id, 0, control.accessible_name, control.description);
    }
    all.insert(all.end(), std::begin(kKnowledgeTexts), std::end(kKnowledgeTexts));
    return all;
  }();
  return texts;
}

bool describe_controls(HWND window) {
  IAccPropServices* service = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAccPropServices, reinterpret_cast<void**>(&service)))) {
    return false;
  }
  bool done = true;
  for (const AccessibleText& text : accessible_texts()) {
    Search search{text.id, nullptr};
    EnumChildWindows(window, find_child, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) continue;  // the other window's
    const LONG child = child_of(search.found, text);
    if (child < 0) continue;
    const auto object = static_cast<DWORD>(OBJID_CLIENT);
    done &= SUCCEEDED(
        service->SetHwndPropStr(search.found, object, child, PROPID_ACC_NAME, text.name.c_str()));
    done &= SUCCEEDED(service->SetHwndPropStr(search.found, object, child, PROPID_ACC_DESCRIPTION,
                                              text.description.c_str()));
  }
  service->Release();
  return done;
}

}  // namespace ilvea::win32
