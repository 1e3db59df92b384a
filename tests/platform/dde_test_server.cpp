// A stand-in for mIRC's DDE server, for tests: registers service "mIRC" with
// topic "COMMAND" and records every poke, one line each, as
// "<clipboard format>|<item name>|<data without its NUL>".
//
//   dde_test_server RECORD READY SECONDS [busy:N | vanish]
// Creates the file READY once the service is registered, and ends when a file
// RECORD.stop appears or after SECONDS. With busy:N it answers the first N
// pokes that it is busy (recording each as "busy"); with vanish it ends at the
// first poke without answering it, as a client that crashes.
#include <windows.h>
// windows.h first: ddeml.h needs its types.
#include <ddeml.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

DWORD instance = 0;
HSZ topic = nullptr;
std::FILE* record = nullptr;
unsigned busy_pokes = 0;  // pokes still to be answered "busy"
bool vanish = false;

HDDEDATA CALLBACK on_dde(UINT type, UINT format, HCONV, HSZ topic_name, HSZ item, HDDEDATA data,
                         ULONG_PTR, ULONG_PTR) {
  if (type == XTYP_CONNECT) {
    return reinterpret_cast<HDDEDATA>(DdeCmpStringHandles(topic_name, topic) == 0);
  }
  if (type == XTYP_POKE && vanish) ExitProcess(0);
  if (type == XTYP_POKE && busy_pokes > 0) {
    --busy_pokes;
    std::fputs("busy\n", record);
    std::fflush(record);
    return reinterpret_cast<HDDEDATA>(DDE_FBUSY);
  }
  if (type == XTYP_POKE) {
    std::string bytes(DdeGetData(data, nullptr, 0, 0), '\0');
    DdeGetData(data, reinterpret_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0);
    if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    char item_name[256] = "";
    if (item != nullptr) DdeQueryStringA(instance, item, item_name, sizeof item_name, CP_WINANSI);
    std::fprintf(record, "%u|%s|%s\n", format, item_name, bytes.c_str());
    std::fflush(record);
    return reinterpret_cast<HDDEDATA>(DDE_FACK);
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fputs("uso: dde_test_server REGISTRO PRONTO SECONDI [busy:N | vanish]\n", stderr);
    return 2;
  }
  if (argc == 5) {
    const std::string mode = argv[4];
    vanish = mode == "vanish";
    if (mode.rfind("busy:", 0) == 0) busy_pokes = std::strtoul(mode.c_str() + 5, nullptr, 10);
  }
  const std::string stop = std::string(argv[1]) + ".stop";
  record = std::fopen(argv[1], "wb");
  if (record == nullptr ||
      DdeInitializeA(&instance, on_dde, APPCLASS_STANDARD | CBF_SKIP_ALLNOTIFICATIONS, 0) !=
          DMLERR_NO_ERROR) {
    std::fputs("dde_test_server: impossibile avviare il DDE\n", stderr);
    return 1;
  }
  HSZ service = DdeCreateStringHandleA(instance, "mIRC", CP_WINANSI);
  topic = DdeCreateStringHandleA(instance, "COMMAND", CP_WINANSI);
  if (DdeNameService(instance, service, nullptr, DNS_REGISTER) == nullptr) {
    std::fputs("dde_test_server: impossibile registrare il servizio mIRC\n", stderr);
    return 1;
  }
  std::fclose(std::fopen(argv[2], "wb"));

  const ULONGLONG deadline = GetTickCount64() + 1000ULL * std::strtoul(argv[3], nullptr, 10);
  SetTimer(nullptr, 0, 100, nullptr);
  MSG message;
  while (GetTickCount64() < deadline && GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER &&
        GetFileAttributesA(stop.c_str()) != INVALID_FILE_ATTRIBUTES) {
      break;
    }
    DispatchMessageA(&message);
  }
  DdeNameService(instance, service, nullptr, DNS_UNREGISTER);
  DdeUninitialize(instance);
  std::fclose(record);
  return 0;
}
