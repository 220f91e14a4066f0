#!/usr/bin/env bash
# The manual page of PROGRAM lists the options and exit statuses its --help lists, no more, no fewer.
# usage: man-page-matches-help.sh PROGRAM PAGE
set -euo pipefail
program="$1"
page="$2"
name="$(basename "$program")"

help_text="$("$program" --help)"
# The page's text: font changes dropped, roff's escaped hyphens and quotes made plain.
page_text="$(sed -e '/^\.\\"/d' -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' \
  -e 's/\\e/\\/g' -e 's/\\&//g' -e 's/^\.[A-Z][A-Z]* *//' "$page")"

# Every option word (-x, --long-name) anywhere in the text.
options() { grep -oE '(^|[^-A-Za-z0-9])--?[A-Za-z][A-Za-z0-9-]*' | sed -E 's/^[^-]*//' | sort -u; }
# The exit statuses: the numbers from "Exit status:" to the end of its paragraph.
statuses() {
  awk 'BEGIN { RS = "" } (i = index($0, "Exit status:")) { print substr($0, i); exit }' |
    grep -oE '\b[0-9]+\b' | sort -un
}

fail=0
help_options="$(options <<<"$help_text")"
page_options="$(options <<<"$page_text")"
[ -n "$help_options" ] || { echo "$name: --help lists no option"; fail=1; }
if [ "$help_options" != "$page_options" ]; then
  echo "$name: the options of --help and of the manual page differ (< --help, > page):"
  diff <(echo "$help_options") <(echo "$page_options") | grep '^[<>]' || true
  fail=1
fi
help_statuses="$(statuses <<<"$help_text")"
page_statuses="$(statuses <<<"$page_text")"
[ -n "$help_statuses" ] || { echo "$name: --help names no exit status"; fail=1; }
if [ "$help_statuses" != "$page_statuses" ]; then
  echo "$name: exit statuses differ: --help [$(echo $help_statuses)], page [$(echo $page_statuses)]"
  fail=1
fi
[ $fail -eq 0 ] && echo "$name: the manual page lists the $(echo "$help_options" | wc -l) options and" \
  "exit statuses [$(echo $help_statuses)] of --help"
exit $fail
