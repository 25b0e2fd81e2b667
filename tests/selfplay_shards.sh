#!/usr/bin/env bash
# Self-play shards through scripts/gen-shards: a shard played alone gives
# the bytes it gives beside others, whatever the environment; a finished shard is kept, not played
# again, and an unfinished one (its temporary files left by a killed run)
# is played again; the merge takes the shards in shard order, and refuses
# while a shard is missing.
#   tests/selfplay_shards.sh CALDRIX SOURCE_DIR
set -euo pipefail

CALDRIX=$(realpath "$1")
export CALDRIX
src=$(realpath "$2")
scratch=$(mktemp -d /tmp/caldrix_shards.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
gen=$src/scripts/gen-shards
args=(games=7 shard=2 seed=8 nodes=300 "openings=$src/tests/tune/games.pgn")
fail() { echo "FAIL: $*"; exit 1; }

# Four shards at once, then shard 1 alone in another directory.
"$gen" "$scratch/all" "${args[@]}" jobs=4 > "$scratch/all.out"
"$gen" "$scratch/one" "${args[@]}" task=1 > /dev/null
one=$scratch/one/shards/shard-9-2.bin
[ -s "$one" ] || fail "task=1 did not write shard 9-2"
cmp "$one" "$scratch/all/shards/shard-9-2.bin" || fail "shard 9-2 differs alone and beside three others"

# Another network changes the games when evalfile= names it, and not when
# the environment does (EVALFILE would, for the engine itself).
"$CALDRIX" net train "$scratch/all/selfplay.bin" "$scratch/other.nnue" hidden=16 epochs=1 > /dev/null ||
  fail "no network trained"
EVALFILE=$scratch/other.nnue "$gen" "$scratch/env" "${args[@]}" task=1 > /dev/null
cmp "$scratch/env/shards/shard-9-2.bin" "$one" || fail "the environment's EVALFILE changed shard 9-2"
"$gen" "$scratch/net" "${args[@]}" "evalfile=$scratch/other.nnue" task=1 > /dev/null
! cmp -s "$scratch/net/shards/shard-9-2.bin" "$one" || fail "evalfile= did not change shard 9-2"
[ -s "$scratch/all/shards/shard-11-1.bin" ] || fail "the last, shorter shard is not seed 11 with 1 game"
grep -q "Shard 3 done: shards [1-4] of 4" "$scratch/all.out" || fail "no progress line for shard 3"

# The merge is the shards' records in shard order (seeds 8, 9, 10, 11: not
# the order of their names) under one header.
{
  head -c 16 "$scratch/all/shards/shard-8-2.bin"
  for s in 8-2 9-2 10-2 11-1; do tail -c +17 "$scratch/all/shards/shard-$s.bin"; done
} > "$scratch/expected.bin"
cmp "$scratch/all/selfplay.bin" "$scratch/expected.bin" || fail "the merge is not the shards in order"

# Resuming: shard 8-2 finished (replaced by shard 9-2's records, which a
# replay would overwrite), shard 10-2 unfinished (removed, its temporary
# files left behind).
! cmp -s "$scratch/all/shards/shard-8-2.bin" "$scratch/all/shards/shard-9-2.bin" ||
  fail "seeds 8 and 9 gave the same shard"
cp "$scratch/all/shards/shard-9-2.bin" "$scratch/all/shards/shard-8-2.bin"
cp "$scratch/all/shards/shard-10-2.bin" "$scratch/kept.bin"
rm "$scratch/all/shards/shard-10-2.bin"
head -c 100 "$scratch/kept.bin" > "$scratch/all/shards/shard-10-2.bin.tmp"
echo partial > "$scratch/all/shards/shard-10-2.bin.part0"
"$gen" "$scratch/all" "${args[@]}" jobs=2 > /dev/null
cmp "$scratch/all/shards/shard-8-2.bin" "$scratch/all/shards/shard-9-2.bin" ||
  fail "a finished shard was played again"
cmp "$scratch/all/shards/shard-10-2.bin" "$scratch/kept.bin" || fail "the unfinished shard was not played again whole"
for left in "$scratch/all/shards/shard-10-2.bin.tmp" "$scratch/all/shards/shard-10-2.bin.part0"; do
  [ ! -e "$left" ] || fail "the unfinished shard's temporary file $left is left"
done

# merge=only refuses while a shard is missing, and keeps the old merge.
cp "$scratch/all/selfplay.bin" "$scratch/before.bin"
rm "$scratch/all/shards/shard-11-1.bin"
if "$gen" "$scratch/all" "${args[@]}" merge=only 2> "$scratch/err"; then fail "merged with a shard missing"; fi
grep -q "shard 3 .*is not finished: nothing merged" "$scratch/err" || fail "no message for the missing shard: $(cat "$scratch/err")"
cmp "$scratch/all/selfplay.bin" "$scratch/before.bin" || fail "a refused merge changed the merged file"
echo PASS
