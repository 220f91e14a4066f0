# Sourced, not run: exports the Firebird credentials the Firebird way (ISC_USER / ISC_PASSWORD).
# Values already in the environment win; otherwise they come from the SYSDBA.password file
# that Debian's firebird3.0 package generates. Nothing here prints the password.
: "${VELMORA_SYSDBA_FILE:=/etc/firebird/3.0/SYSDBA.password}"
if [ -z "${ISC_USER:-}" ] || [ -z "${ISC_PASSWORD:-}" ]; then
  if [ -r "$VELMORA_SYSDBA_FILE" ]; then
    _fb_user=$(sed -n 's/^ISC_USER[=]//p' "$VELMORA_SYSDBA_FILE" | tail -n 1 | tr -d '"')
    _fb_pass=$(sed -n 's/^ISC_PASSWORD[=]//p' "$VELMORA_SYSDBA_FILE" | tail -n 1 | tr -d '"')
    [ -n "${ISC_USER:-}" ] || export ISC_USER="${_fb_user:-SYSDBA}"
    [ -n "${ISC_PASSWORD:-}" ] || ISC_PASSWORD=$_fb_pass
    unset _fb_user _fb_pass
  fi
fi
export ISC_USER ISC_PASSWORD
