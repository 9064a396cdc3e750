# Sourced by the setup scripts: installs the Debian packages named that are
# not installed yet (sudo when not root). Another apt at work (an update in
# the background, a second set-up) is waited for, up to five minutes, instead
# of failing on its lock.
apt_wait=(-o DPkg::Lock::Timeout=300)

# The packages named that are not installed yet, one a line.
missing_packages() {
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      echo "$p"
    fi
  done
}

need_packages() {
  local missing=()
  mapfile -t missing < <(missing_packages "$@")
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get "${apt_wait[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get "${apt_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}

as_root() {
  if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi
}
