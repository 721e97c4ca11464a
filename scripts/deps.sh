#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12. Safe to run again: it only installs what
# is missing.
set -euo pipefail

pacotes=(
  build-essential cmake ninja-build pkg-config git
  libsqlite3-dev sqlite3 nlohmann-json3-dev libsodium-dev libicu-dev libfmt-dev
  libcpp-httplib-dev libssl-dev zlib1g-dev libbrotli-dev libzip-dev libcurl4-openssl-dev
  libboost-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  chromium chromium-l10n fonts-symbola poppler-utils
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev libqt6webenginecore6-bin qt6-qpa-plugins
  qt6-translations-l10n libcups2-dev cups cups-client xdotool
  clang-format-14 universal-ctags
  python3 xvfb xauth x11-utils imagemagick fonts-dejavu-core
  zip unzip iproute2 util-linux
  openbox tint2
  # The Debian package (make pacote) and its checks: the icon's sizes drawn from its SVG, the
  # libraries' packages, and the checks a clean machine would make.
  librsvg2-bin dpkg-dev fakeroot file lintian desktop-file-utils appstream
)

faltando=()
# The web page: any Node 18 or later will do (Debian's when none is installed), with its npm.
if ! command -v node >/dev/null 2>&1; then faltando+=(nodejs); fi
if ! command -v npm >/dev/null 2>&1; then faltando+=(npm); fi
for p in "${pacotes[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltando+=("$p")
  fi
done

if [ ${#faltando[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "deps: installing ${faltando[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${faltando[@]}"
fi

# The page's packages, exactly as the lockfile pins them; no package runs an install script.
ui="$(cd "$(dirname "$0")/.." && pwd)/ui"
if [ -f "$ui/package-lock.json" ]; then
  versao=$(node -p 'process.versions.node.split(".")[0]')
  if [ "$versao" -lt 18 ]; then
    echo "deps: the page needs Node 18 or later (found $(node --version))" >&2
    exit 1
  fi
  marca="$ui/node_modules/.zantu-lock"
  if ! cmp -s "$ui/package-lock.json" "$marca" 2>/dev/null; then
    echo "deps: npm ci in ui/"
    (cd "$ui" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    cp "$ui/package-lock.json" "$marca"
  fi
fi
