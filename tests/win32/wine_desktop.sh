# shellcheck shell=bash
# Sourced: sets up and starts the Wine prefix $WINEPREFIX for windows on a
# virtual X display: Wine's X11 driver, every window in one virtual desktop
# (which draws captions and close boxes where no window manager runs) and an
# Italian keyboard, on which xdotool finds the accented letters on their own
# keys instead of remapping a spare key for each (which Wine may miss).
# start_wine_desktop; ...; stop_wine_desktop
start_wine_desktop() {
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
  if [[ ! -f $WINEPREFIX/ilvea-desktop-ready ]]; then
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/ilvea-desktop-ready"
  fi
  setxkbmap it
  wineserver -k 2>/dev/null || true
  wineserver -f -p >/dev/null 2>&1 &
  wine_desktop_server=$!
}
stop_wine_desktop() {
  wineserver -k 2>/dev/null || true
  wait "$wine_desktop_server" 2>/dev/null || true
}
