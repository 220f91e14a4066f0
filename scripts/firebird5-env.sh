# Sourced, not run: exports where the Firebird 5 server of the tests is and how to reach it, kept
# apart from Firebird 3's ISC_USER / ISC_PASSWORD: VELMORA_FB5_HOME (its install tree, with
# bin/isql), VELMORA_FB5_PORT, VELMORA_FB5_USER and VELMORA_FB5_PASSWORD. Nothing is exported when the
# server files are not at hand. Nothing here prints the password.
_fb5_top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ -z "${VELMORA_FB5_DIST:-}" ]; then
  for _fb5_candidate in "$_fb5_top/../shared/firebird5" "$_fb5_top/../../shared/firebird5"; do
    if [ -x "$_fb5_candidate/fb5.sh" ]; then VELMORA_FB5_DIST="$(cd "$_fb5_candidate" && pwd)"; break; fi
  done
  unset _fb5_candidate
fi
: "${VELMORA_FB5_DIR:=/var/tmp/velmora-fb5}"
: "${VELMORA_FB5_PORT:=3051}"
if [ "${1:-}" != "--locate-only" ] && [ -n "${VELMORA_FB5_DIST:-}" ] && [ -s "$VELMORA_FB5_DIR/SYSDBA.password" ]; then
  while IFS='=' read -r _fb5_name _fb5_value; do
    case $_fb5_name in
      FB5_HOME) VELMORA_FB5_HOME=$_fb5_value ;;
      ISC_USER) VELMORA_FB5_USER=$_fb5_value ;;
      ISC_PASSWORD) VELMORA_FB5_PASSWORD=$_fb5_value ;;
    esac
  done < <(bash "$VELMORA_FB5_DIST/fb5.sh" env "$VELMORA_FB5_DIR")
  unset _fb5_name _fb5_value
  export VELMORA_FB5_HOME VELMORA_FB5_USER VELMORA_FB5_PASSWORD VELMORA_FB5_PORT
fi
unset _fb5_top
