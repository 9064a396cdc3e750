# Sourced by the browser build's scripts: the cache folder of its libraries,
# shared by every checkout of this user.
web_home="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
web_cache="${VARNEL_WEB_CACHE:-${XDG_CACHE_HOME:-$web_home/.cache}/varnel-web}"
