#!/usr/bin/env bash
# Builds and runs every benchmark (build/bench/bench_*) and prints their
# figures as one table: each row pairs two sides in alternating rounds and
# gives the median ratio A/B with its spread. Then backoffice-cli sql over the
# 300,000 items of the shop_scale database (its aligned table) against the
# sqlite3 shell over the same rows in the plain schema (the program's page
# cache): its aligned table (-column), which holds every row before it prints,
# and its streaming list (-list), which holds none: time (median ratio of
# alternating runs) and peak memory against each. The CLI holds its first
# 1,000 rows (they size the columns) and streams the rest. BENCH_SIZES,
# BENCH_ROUNDS, BENCH_CACHE and BENCH_CLOCK (cpu: CPU time instead of elapsed
# time, see bench/BenchRounds.h) pass through.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
CMAKE_ARGS="${CMAKE_ARGS:-} -DBACKOFFICE_BENCH=ON" ./scripts/build.sh >/dev/null
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for b in "$BUILD_DIR"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "running $(basename "$b") ..." >&2
  QT_QPA_PLATFORM=offscreen "$b" | grep '^| ' | grep -v '^| bench |' >>"$out" || echo "$(basename "$b") failed" >&2
done

# backoffice-cli sql against the sqlite3 shell, 300,000 rows
mapfile -t dbs < <(QT_QPA_PLATFORM=offscreen "$BUILD_DIR"/bench/bench_shop_scale --paths)
QT_QPA_PLATFORM=offscreen "$BUILD_DIR"/bench/bench_shop_scale --build
data=$(mktemp -d)
trap 'rm -f "$out"; rm -rf "$data"' EXIT
mkdir -p "$data/localhost"
cp "${dbs[0]}" "$data/localhost/Brivalto.sqlite"
: >"$data/empty.ini"
query="SELECT BARCODE, ItemCode, Description, Packing, COST, Price, DepartmentID FROM ITEMS"
cli=("$BUILD_DIR/app/backoffice-cli" --settings "$data/empty.ini" --data "$data" sql "$query")
# the shell prints the same aligned table (-column) with the program's page
# cache (the plain copy keeps the program's journal mode, WAL, in its file)
cache_kib=$(sed -n 's/.*kDefaultCacheKiB = \([0-9]*\) \* \([0-9]*\);.*/\1 * \2/p' \
  core/sql/sqlite/SqliteConnection.h)
cache_kib=$((${cache_kib:-65536}))
shell=(sqlite3 -column -cmd "PRAGMA cache_size=-$cache_kib" "${dbs[1]}" "$query")
# the shell's streaming output: each row printed as it is read
list=(sqlite3 -list -cmd "PRAGMA cache_size=-$cache_kib" "${dbs[1]}" "$query")
# one run: "<seconds> <peak KiB>"
run() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%e %M' -o "$data/t" "$@" >/dev/null
    cat "$data/t"
  else
    local t0 t1
    t0=$(date +%s.%N); "$@" >/dev/null; t1=$(date +%s.%N)
    echo "$(echo "$t1 - $t0" | bc) 0"
  fi
}
rounds=${BENCH_ROUNDS:-5}
: >"$data/runs"
for ((i = 0; i < rounds; i++)); do
  if ((i % 2 == 0)); then a=$(run "${cli[@]}"); b=$(run "${shell[@]}"); c=$(run "${list[@]}")
  else c=$(run "${list[@]}"); b=$(run "${shell[@]}"); a=$(run "${cli[@]}"); fi
  echo "$a $b $c" >>"$data/runs"
done
awk -v rows=300000 '
  { ta[NR]=$1; ma[NR]=$2; tb[NR]=$3; mb[NR]=$4; tc[NR]=$5; mc[NR]=$6
    r[NR]=($3>0? $1/$3 : 0); q[NR]=($5>0? $1/$5 : 0) }
  function med(x, n,   i, j, t, y) { for (i=1;i<=n;i++) y[i]=x[i];
    for (i=1;i<=n;i++) for (j=i+1;j<=n;j++) if (y[j]<y[i]) { t=y[i]; y[i]=y[j]; y[j]=t }
    return n%2 ? y[(n+1)/2] : (y[n/2]+y[n/2+1])/2 }
  function lo(x, n,   i, m) { m=x[1]; for (i=2;i<=n;i++) if (x[i]<m) m=x[i]; return m }
  function hi(x, n,   i, m) { m=x[1]; for (i=2;i<=n;i++) if (x[i]>m) m=x[i]; return m }
  END { n=NR
    printf "| cli | backoffice-cli sql, item list | %d | sqlite3 -column (holds every row), plain schema | %.3f | %.3f..%.3f | %.0f | %.0f |\n",
      rows, med(r,n), lo(r,n), hi(r,n), med(ta,n)*1000, med(tb,n)*1000
    printf "| cli | backoffice-cli sql, item list | %d | sqlite3 -list (streams), plain schema | %.3f | %.3f..%.3f | %.0f | %.0f |\n",
      rows, med(q,n), lo(q,n), hi(q,n), med(ta,n)*1000, med(tc,n)*1000
    printf "| cli | peak memory | %d | backoffice-cli %.1f MiB (its first 1,000 rows), sqlite3 -list %.1f MiB (none), sqlite3 -column %.1f MiB (every row) | | | | |\n",
      rows, med(ma,n)/1024, med(mc,n)/1024, med(mb,n)/1024 }' "$data/runs" >>"$out"

echo "| bench | case | rows | versus | median A/B | spread | A ms | B ms |"
echo "|---|---|---|---|---|---|---|---|"
cat "$out"
