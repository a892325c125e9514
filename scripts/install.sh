#!/usr/bin/env bash
# Installs every Debian and npm package the project needs. Safe to run again.
#   scripts/install.sh [--app] [--system | --npm DIR]
#     --app         only what builds and opens the desktop app, for scripts/run.sh
#     --system      only the Debian packages and the locale
#     --npm DIR     only the npm packages of DIR (web, devstack or e2e), which may run beside another
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
app_only=false system=true npm_only=
while (($#)); do
  case $1 in
    --app) app_only=true ;;
    --system) npm_only=none ;;
    --npm) npm_only=${2:?--npm takes a folder}; system=false; shift ;;
    *) echo "install: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

# The web build's tools (vite, eslint) need Node.js 20.19 or newer, and Debian 12's own nodejs is
# 18: say so before anything is installed, instead of a build that fails later without a reason.
node_fits() { # VERSION: ^20.19 || ^22.13 || >=24
  local major minor
  IFS=. read -r major minor _ <<<"${1#v}"
  [[ $major =~ ^[0-9]+$ && $minor =~ ^[0-9]+$ ]] || return 1
  ((major == 20 && minor >= 19 || major == 22 && minor >= 13 || major >= 24))
}
node_found=$(node --version 2>/dev/null || true) node_from="on PATH"
if [[ -z $node_found ]]; then
  # None yet: the nodejs package below would bring Debian's, which must fit too.
  apt-get -o DPkg::Lock::Timeout=600 update -qq >/dev/null 2>&1 || true
  node_found=$(apt-cache policy nodejs 2>/dev/null | sed -nE 's/^ *Candidate: *([0-9]+:)?([0-9.]+).*/\2/p') node_from="as Debian's nodejs package"
fi
if ! node_fits "$node_found"; then
  echo "install: Node.js ${node_found:-none} found ${node_from}, but the build needs Node.js 20.19 or newer (22.13 or newer on 22; 24 and later): install one on PATH (for example Debian 13's nodejs, or Node.js's own Linux build) and run again." >&2
  exit 1
fi

if $system; then
  if $app_only; then
    mapfile -t wanted < <(sed '/^## tests/,$d' "$root/scripts/apt-packages.txt" | grep -vE '^\s*(#|$)')
  else
    mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$root/scripts/apt-packages.txt")
  fi
  missing=()
  for p in "${wanted[@]}"; do
    # node and npm may come from outside Debian on some machines; keep what works.
    if [[ $p == nodejs || $p == npm ]] && command -v "${p/nodejs/node}" >/dev/null 2>&1; then continue; fi
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
  fi

  # WebKit's and GTK's own texts follow the process's locale: the host switches to ru_RU.UTF-8 when
  # the machine has it (host/README.md).
  if ! locale -a 2>/dev/null | grep -qiE '^ru_RU\.utf-?8$'; then
    sed -i -E 's/^#\s*(ru_RU\.UTF-8 UTF-8)/\1/' /etc/locale.gen
    grep -qE '^ru_RU\.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  fi
fi

# Native npm modules build from source against Debian's Node headers (no prebuilt downloads here).
[[ -f /usr/include/node/node.h ]] && export npm_config_nodedir=/usr

npm_dirs=(web devstack e2e)
$app_only && npm_dirs=(web devstack)
case $npm_only in
  '') ;;
  none) npm_dirs=() ;;
  *) npm_dirs=("$npm_only") ;;
esac
for dir in "${npm_dirs[@]}"; do
  if [[ -f $root/$dir/package.json ]]; then
    # Reinstall only when the lock file, or a patch of the packages (below), changed since the last
    # install here: a changed patch must meet the packages as npm ships them.
    stamp=$root/$dir/node_modules/.norvane-lock.sha256
    sum=$(shopt -s nullglob; cat "$root/$dir/package-lock.json" "$root/$dir"/patches/*.patch | sha256sum | cut -d' ' -f1)
    if [[ ! -f $stamp || $(cat "$stamp") != "$sum" ]]; then
      (cd "$root/$dir" && npm ci --no-audit --no-fund --loglevel=error) && echo "$sum" > "$stamp"
    fi
  fi
done

# The sync library and its SQLite build are patched (web/patches/, each file says why): the page's
# calls to its database worker travel over the worker's own channel, new files get larger pages, and
# the IndexedDB file system writes a commit's pages together. Each patch is written for one exact
# version: any other fails the install here instead of running unpatched. Runs every time, since
# npm ci restores the originals.
patch_library() {
  local dir=$1 version=$2 file=$3 found
  found=$(node -p "require('$dir/package.json').version")
  if [[ $found != "$version" ]]; then
    echo "install: $dir is version $found, but $file is written for $version" >&2
    exit 1
  fi
  if patch -p1 -d "$dir" --reverse --dry-run --force --silent < "$file" > /dev/null 2>&1; then
    return # already applied
  fi
  if ! patch -p1 -d "$dir" --forward --dry-run --silent < "$file"; then
    echo "install: $file does not apply to $dir" >&2
    exit 1
  fi
  patch -p1 -d "$dir" --forward --silent < "$file"
  echo "install: applied $file"
}
if [[ " ${npm_dirs[*]} " == *" web "* ]]; then
  patch_library "$root/web/node_modules/@powersync/web" 2.4.0 "$root/web/patches/powersync-web-2.4.0.patch"
  patch_library "$root/web/node_modules/@journeyapps/wa-sqlite" 2.0.5 "$root/web/patches/wa-sqlite-2.0.5.patch"
fi
