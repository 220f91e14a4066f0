# Shared by the many-target scripts of bench/: a master and targets made from three older
# releases (app/sample/old-release.sql with the customer's rows, and two variants of it), made
# with an isql of the caller's choice. Source it; set ISQL (default isql-fb) and CONN_PREFIX
# (default 127.0.0.1:) first.
here_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root_lib=$(cd "$here_lib/.." && pwd)
ISQL=${ISQL:-isql-fb}
CONN_PREFIX=${CONN_PREFIX:-127.0.0.1:}

# make_releases DIR: DIR/release-1.sql .. release-3.sql
make_releases() {
  local dir=$1
  cp "$root_lib/app/sample/old-release.sql" "$dir/release-1.sql"
  { cat "$root_lib/app/sample/old-release.sql"
    printf 'ALTER TABLE CUSTOMERS ADD EMAIL VARCHAR(120);\nCREATE INDEX IDX_CUSTOMERS_NAME ON CUSTOMERS (NAME);\nCOMMIT;\n'
  } > "$dir/release-2.sql"
  { cat "$root_lib/app/sample/old-release.sql"
    printf 'DROP VIEW V_CUSTOMER_TOTALS;\nALTER TABLE TYPEOFTRANSACTION ADD CODE VARCHAR(10);\nCREATE TABLE OLD_SCRATCH (ID INTEGER);\nCOMMIT;\n'
  } > "$dir/release-3.sql"
}

# make_db FILE SCRIPT: a new UTF8 database FILE (removed first) loaded with SCRIPT.
make_db() {
  local file=$1 script=$2
  rm -f "$file"
  printf "CREATE DATABASE '%s%s' DEFAULT CHARACTER SET UTF8;\nINPUT '%s';\n" "$CONN_PREFIX" "$file" "$script" |
    "$ISQL" -q -b -ch UTF8 >/dev/null
}

# make_targets DIR COUNT: DIR/master.fdb (app/sample/new-release.sql) and DIR/t01.fdb .. from the
# three releases in turn; DIR/targets.txt lists the targets.
make_targets() {
  local dir=$1 count=$2 i
  make_releases "$dir"
  make_db "$dir/master.fdb" "$root_lib/app/sample/new-release.sql"
  : > "$dir/targets.txt"
  for n in $(seq 1 "$count"); do
    i=$(printf '%02d' "$n")
    make_db "$dir/t$i.fdb" "$dir/release-$(( (n - 1) % 3 + 1 )).sql"
    echo "$CONN_PREFIX$dir/t$i.fdb" >> "$dir/targets.txt"
  done
}
