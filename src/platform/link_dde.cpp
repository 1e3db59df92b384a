// The IRC link through DDE, spoken with the raw DDE messages.
//
// DDEML refuses a poke without an item name, which is what mIRC's COMMAND topic
// takes, so the conversation is carried by hand: WM_DDE_INITIATE broadcast to
// find the server's window, WM_DDE_POKE with item atom 0, WM_DDE_ACK awaited
// with a time limit. The client's end is a hidden message-only window.
#include "platform/link_dde.h"

#include <windows.h>
// windows.h first: dde.h needs its types.
#include <dde.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace ilvea {
namespace {

constexpr wchar_t kService[] = L"mIRC";
constexpr wchar_t kTopic[] = L"COMMAND";
constexpr wchar_t kWindowClass[] = L"IlveaDdeClient";
constexpr UINT kInitiateWaitMs = 2000;  // for each window that the broadcast reaches
constexpr DWORD kAckWaitMs = 5000;
constexpr DWORD kWakeMs = 50;    // how often a wait looks whether the server is still there
constexpr int kBusyRetries = 3;  // a busy server is asked again this many times
constexpr DWORD kBusyPauseMs = 100;

// mIRC says a line that follows "/say " and runs any other line that begins with "/".
std::string mirc_text(std::string_view text, RelayKind kind) {
  if (kind == RelayKind::kSay && !text.empty() && text.front() == '/') {
    return "/say " + std::string(text);
  }
  return std::string(text);
}

Status unreachable(std::string message) { return Status::Unavailable(std::move(message)); }

class DdeLink : public IrcLink {
 public:
  ~DdeLink() override {
    if (window_ == nullptr) return;
    if (server_ != nullptr && IsWindow(server_)) {
      closing_ = true;
      PostMessageW(server_, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window_), 0);
      wait_for([this] { return server_ == nullptr; }, 1000);
    }
    DestroyWindow(window_);
  }

  Status relay(std::string_view text, RelayKind kind) override {
    if (server_ != nullptr && !IsWindow(server_)) server_ = nullptr;  // the client has quit
    if (server_ == nullptr) {
      if (Status status = initiate(); !status.ok()) return status;
    }
    return poke(mirc_text(text, kind));
  }

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<DdeLink*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message >= WM_DDE_FIRST && message <= WM_DDE_LAST) {
      self->on_dde(message, reinterpret_cast<HWND>(wparam), lparam);
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  Status make_window() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kWindowClass;
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      return unreachable("impossibile creare la finestra per il DDE con mIRC (errore " +
                         std::to_string(GetLastError()) + ")");
    }
    window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              window_class.hInstance, nullptr);
    if (window_ == nullptr) {
      return unreachable("impossibile creare la finestra per il DDE con mIRC (errore " +
                         std::to_string(GetLastError()) + ")");
    }
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return Status::Ok();
  }

  void on_dde(UINT message, HWND sender, LPARAM lparam) {
    if (message == WM_DDE_ACK && initiating_) {
      // A server answers the broadcast: the first one is kept, others are let go.
      GlobalDeleteAtom(LOWORD(lparam));
      GlobalDeleteAtom(HIWORD(lparam));
      if (server_ == nullptr) {
        server_ = sender;
      } else {
        PostMessageW(sender, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window_), 0);
      }
    } else if (message == WM_DDE_ACK && sender == server_) {
      UINT_PTR status = 0, item = 0;
      UnpackDDElParam(WM_DDE_ACK, lparam, &status, &item);
      FreeDDElParam(WM_DDE_ACK, lparam);
      if (item != 0) GlobalDeleteAtom(static_cast<ATOM>(item));
      acked_ = true;
      accepted_ = (status & 0x8000) != 0;  // fAck
      busy_ = (status & 0x4000) != 0;      // fBusy
    } else if (message == WM_DDE_TERMINATE && sender == server_) {
      // The server ends the conversation, or answers our own end of it.
      if (!closing_) PostMessageW(server_, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window_), 0);
      server_ = nullptr;
    } else if (message == WM_DDE_TERMINATE) {
      // The answer to a terminate of ours, or a stray one: nothing to do.
    } else if (message == WM_DDE_DATA || message == WM_DDE_ACK) {
      FreeDDElParam(message, lparam);
    }
  }

  // Runs this window's messages until `done` holds or `limit_ms` pass; wakes
  // now and then, so that `done` also sees what sends no message (a window gone).
  template <typename Done>
  bool wait_for(Done done, DWORD limit_ms) {
    const ULONGLONG deadline = GetTickCount64() + limit_ms;
    for (;;) {
      MSG message;
      while (PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      if (done()) return true;
      const ULONGLONG now = GetTickCount64();
      if (now >= deadline) return false;
      const DWORD left = static_cast<DWORD>(deadline - now);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, left < kWakeMs ? left : kWakeMs,
                                QS_POSTMESSAGE | QS_SENDMESSAGE);
    }
  }

  // The server's window has gone without ending the conversation (it crashed or quit).
  bool server_gone() {
    if (server_ != nullptr && !IsWindow(server_)) server_ = nullptr;
    return server_ == nullptr;
  }

  Status initiate() {
    if (window_ == nullptr) {
      if (Status status = make_window(); !status.ok()) return status;
    }
    const ATOM service = GlobalAddAtomW(kService);
    const ATOM topic = GlobalAddAtomW(kTopic);
    initiating_ = true;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(window_),
                        MAKELPARAM(service, topic), SMTO_ABORTIFHUNG, kInitiateWaitMs, &ignored);
    initiating_ = false;
    GlobalDeleteAtom(service);
    GlobalDeleteAtom(topic);
    if (server_ == nullptr) {
      return unreachable(
          "mIRC (DDE) non risponde per il servizio \"mIRC\", argomento \"COMMAND\".\nAvvia mIRC e "
          "controlla nelle sue opzioni che il server DDE sia acceso, "
          "con il nome di servizio mIRC.");
    }
    return Status::Ok();
  }

  Status poke(const std::string& text) {
    HGLOBAL data =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, offsetof(DDEPOKE, Value) + text.size() + 1);
    auto* poke = data != nullptr ? static_cast<DDEPOKE*>(GlobalLock(data)) : nullptr;
    if (poke == nullptr) {
      if (data != nullptr) GlobalFree(data);
      return unreachable("memoria insufficiente per il testo da inviare a mIRC (DDE)");
    }
    std::memset(poke, 0, offsetof(DDEPOKE, Value));
    poke->fRelease = 1;  // the server frees the data once it has taken it
    poke->cfFormat = CF_TEXT;
    std::memcpy(poke->Value, text.c_str(), text.size() + 1);
    GlobalUnlock(data);

    for (int attempt = 0;; ++attempt) {
      Status status = post_poke(data);
      if (status.ok() || !busy_) return status;
      // A busy server leaves the data with us: it is offered again after a pause.
      if (attempt == kBusyRetries) {
        GlobalFree(data);
        return status;
      }
      wait_for([this] { return server_gone(); }, kBusyPauseMs);
      if (server_ == nullptr) {
        GlobalFree(data);
        return closed_conversation();
      }
    }
  }

  static Status closed_conversation() {
    return unreachable(
        "mIRC ha chiuso la conversazione DDE (il client non \xE8 pi\xF9 in "
        "esecuzione?)");
  }

  // Posts one poke of `data` and waits for its acknowledgement. When the
  // server was busy the data is still ours; after any other failure it has
  // been freed or is the server's.
  Status post_poke(HGLOBAL data) {
    acked_ = false;
    accepted_ = false;
    busy_ = false;
    const LPARAM lparam = PackDDElParam(WM_DDE_POKE, reinterpret_cast<UINT_PTR>(data), 0);
    if (!PostMessageW(server_, WM_DDE_POKE, reinterpret_cast<WPARAM>(window_), lparam)) {
      FreeDDElParam(WM_DDE_POKE, lparam);
      GlobalFree(data);
      server_ = nullptr;
      return closed_conversation();
    }
    if (!wait_for([this] { return acked_ || server_gone(); }, kAckWaitMs)) {
      // The data may still be in the server's hands: it is not freed here.
      PostMessageW(server_, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window_), 0);
      server_ = nullptr;
      return unreachable("mIRC non ha risposto al DDE entro " + std::to_string(kAckWaitMs / 1000) +
                         " secondi");
    }
    if (!acked_) {
      // The server went (its window is gone, or it ended the conversation)
      // without taking the text; whatever it held of it went with it.
      return closed_conversation();
    }
    if (!accepted_) {
      if (busy_) return unreachable("mIRC \xE8 occupato e non ha preso il testo inviato per DDE");
      GlobalFree(data);  // refused data stays the client's
      return unreachable("mIRC ha rifiutato il testo inviato per DDE");
    }
    return Status::Ok();
  }

  HWND window_ = nullptr;
  HWND server_ = nullptr;  // the server's end of the open conversation
  bool initiating_ = false;
  bool closing_ = false;  // this end has sent WM_DDE_TERMINATE
  bool acked_ = false;
  bool accepted_ = false;
  bool busy_ = false;  // the last acknowledgement said the server was busy
};

}  // namespace

std::unique_ptr<IrcLink> make_dde_link() { return std::make_unique<DdeLink>(); }

}  // namespace ilvea
