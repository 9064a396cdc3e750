#!/usr/bin/env bash
# Synthesizes the game's sound effects and its looping music track with sox.
# The results are kept in assets/sounds; run this again only to change them.
#   bash scripts/make_sounds.sh [output folder, relative to the checkout]
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-assets/sounds}"
command -v sox >/dev/null || { echo "make_sounds: sox is not installed" >&2; exit 1; }
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

rate=44100
# Work files are 32-bit float so mixing many voices loses nothing.
float=(-r "$rate" -c 1 -e floating-point -b 32)

# Fixed seeds for the noise and pluck generators, so a rerun gives the same files.
sox() { command sox -R "$@"; }

calc() { awk "BEGIN { printf \"%.4f\", $* }"; }

# Notes are semitones from A4 (0 = 440 Hz, 3 = C5, -9 = C4).

# voice FILE LENGTH TYPE:NOTE:VOLUME...: partials mixed at their volumes
# (synth's own mixing would clip the sum).
voice() {
  local file=$1 len=$2 i=0 args=() type note vol
  shift 2
  for part in "$@"; do
    IFS=: read -r type note vol <<<"$part"
    sox -n "${float[@]}" "$file.p$i.wav" synth "$len" "$type" "%$note"
    args+=(-v "$vol" "$file.p$i.wav")
    i=$((i + 1))
  done
  if ((i == 1)); then sox "${args[@]}" "$file"; else sox -m "${args[@]}" "$file"; fi
  rm -f "$file".p*.wav
}

# bell FILE NOTE LENGTH: a sine with a quiet octave and twelfth, decaying.
bell() {
  local file=$1 note=$2 len=$3
  voice "$tmp/bell.wav" "$len" "sine:$note:0.6" "sine:$((note + 12)):0.25" "sine:$((note + 19)):0.12"
  sox "$tmp/bell.wav" "$file" fade l 0.004 "$len" "$(calc "$len - 0.004")"
}

# soft FILE NOTE LENGTH: a rounder triangle tone for the hexagonal board.
soft() {
  local file=$1 note=$2 len=$3
  voice "$tmp/soft.wav" "$len" "triangle:$note:0.6" "sine:$((note + 12)):0.3"
  sox "$tmp/soft.wav" "$file" lowpass 3500 fade l 0.006 "$len" "$(calc "$len - 0.006")"
}

# arpeggio OUT STEP NOTE_FUNCTION LENGTH NOTES...: notes STEP seconds apart,
# each ringing for LENGTH, mixed into OUT.
arpeggio() {
  local outfile=$1 step=$2 kind=$3 len=$4
  shift 4
  local i=0 parts=()
  for note in "$@"; do
    "$kind" "$tmp/arp_$i.wav" "$note" "$len"
    sox "$tmp/arp_$i.wav" "$tmp/arp_d$i.wav" pad "$(calc "$i * $step")"
    parts+=("$tmp/arp_d$i.wav")
    i=$((i + 1))
  done
  if ((${#parts[@]} == 1)); then cp "${parts[0]}" "$outfile"; else sox -m "${parts[@]}" "$outfile"; fi
}

# finish IN NAME [EFFECTS...]: a mono 16-bit WAV in the output folder.
finish() {
  local in=$1 name=$2
  shift 2
  sox "$in" -r "$rate" -c 1 -b 16 -e signed-integer "$out/$name.wav" "$@"
}

# Button click: a very short falling blip.
sox -n "${float[@]}" "$tmp/click.wav" synth 0.045 sine 2200-900 fade h 0.001 0.045 0.040
finish "$tmp/click.wav" SFX_ButtonClick gain -n -10

# Placing a piece: a low thump with a breath of noise on the attack.
sox -n "${float[@]}" "$tmp/thud_body.wav" synth 0.16 sine 180-55 fade q 0.002 0.16 0.15
sox -n "${float[@]}" "$tmp/thud_tick.wav" synth 0.03 brownnoise lowpass 1800 fade h 0.001 0.03 0.028
sox -m -v 0.7 "$tmp/thud_body.wav" -v 0.3 "$tmp/thud_tick.wav" "$tmp/thud.wav"
finish "$tmp/thud.wav" SFX_BlockPlace gain -n -4

# Missed drop: two dull, low buzzes.
sox -n "${float[@]}" "$tmp/buzz1.wav" synth 0.11 square 160 lowpass 900 fade h 0.004 0.11 0.05
sox -n "${float[@]}" "$tmp/buzz2.wav" synth 0.14 square 130 lowpass 800 fade h 0.004 0.14 0.08
sox "$tmp/buzz1.wav" "$tmp/buzz2.wav" "$tmp/buzz.wav" pad 0 0.02
finish "$tmp/buzz.wav" SFX_MissPlace gain -n -8

# One line on the square board: a rising two-note chime.
arpeggio "$tmp/single.wav" 0.07 bell 0.55 7 14
finish "$tmp/single.wav" SFX_DestroySingleLine reverb 30 50 60 gain -n -5

# Several lines: a brighter four-note run ending high.
arpeggio "$tmp/multi.wav" 0.065 bell 0.9 3 7 10 15 19
finish "$tmp/multi.wav" SFX_DestroyMultiLine reverb 45 50 80 gain -n -4

# The same on the hexagonal board, in D with a softer tone.
arpeggio "$tmp/hsingle.wav" 0.07 soft 0.55 5 12
finish "$tmp/hsingle.wav" SFX_DestroySingleHexaLine reverb 30 50 60 gain -n -5
arpeggio "$tmp/hmulti.wav" 0.065 soft 0.9 5 9 12 17 21
finish "$tmp/hmulti.wav" SFX_DestroyMultiHexaLine reverb 45 50 80 gain -n -4

# Game over: a slow falling line, G4 E4 C4, the last note held.
arpeggio "$tmp/over_notes.wav" 0.28 soft 1.1 -2 -5 -9
soft "$tmp/over_low.wav" -21 1.6
sox "$tmp/over_low.wav" "$tmp/over_lowd.wav" pad 0.56
sox -m -v 0.6 "$tmp/over_notes.wav" -v 0.4 "$tmp/over_lowd.wav" "$tmp/over.wav"
finish "$tmp/over.wav" SFX_GameOver reverb 50 50 90 gain -n -5

# Bomb: a dark noise burst over a falling boom.
sox -n "${float[@]}" "$tmp/boom_noise.wav" synth 0.7 brownnoise lowpass 700 fade q 0.003 0.7 0.65
sox -n "${float[@]}" "$tmp/boom_low.wav" synth 0.6 sine 110-30 fade q 0.002 0.6 0.5
sox -m -v 0.45 "$tmp/boom_noise.wav" -v 0.55 "$tmp/boom_low.wav" "$tmp/boom.wav"
finish "$tmp/boom.wav" SFX_Boomb reverb 40 50 70 gain -n -3

# Music: eight chords of four seconds (32 s) at 60 beats a minute, a soft pad
# with a bass note under a plucked arpeggio. The reverb tail that runs past
# the end is folded back onto the start, so the loop has no seam.
bar=4
bars=8
tail=3
total=$((bar * bars))
# Each chord: bass root, then four notes that the pad holds and the
# arpeggio walks (up, then back down).
chords=(
  "-33 -21 -17 -14 -10"   # Cmaj7
  "-36 -24 -21 -17 -14"   # Am7
  "-40 -28 -24 -21 -17"   # Fmaj7
  "-38 -26 -22 -19 -17"   # G6
  "-41 -29 -26 -22 -19"   # Em7
  "-36 -24 -21 -17 -14"   # Am7
  "-43 -31 -28 -24 -21"   # Dm7
  "-38 -26 -22 -19 -16"   # G7sus
)
mix=()
for b in $(seq 0 $((bars - 1))); do
  read -r bass n1 n2 n3 n4 <<<"${chords[$b]}"
  start=$((b * bar))
  padlen=$((bar + 2))
  # Pad: slow attack and release so chords overlap.
  voice "$tmp/chord_$b.wav" "$padlen" "triangle:$n1:0.3" "triangle:$n2:0.25" "sine:$n3:0.25" "sine:$n4:0.2"
  sox "$tmp/chord_$b.wav" "$tmp/pad_$b.wav" lowpass 1500 fade q 1.2 "$padlen" 2.2 gain -n -18 pad "$start"
  sox -n "${float[@]}" "$tmp/bass_$b.wav" \
    synth "$padlen" sine "%$bass" fade q 0.3 "$padlen" 2.0 gain -n -16 pad "$start"
  mix+=("$tmp/pad_$b.wav" "$tmp/bass_$b.wav")
  # Arpeggio two octaves above the pad, a note every half second.
  i=0
  for note in $n1 $n2 $n3 $n4 $((n1 + 12)) $n4 $n3 $n2; do
    up=$((note + 24))
    at=$(calc "$start + $i * 0.5")
    sox -n "${float[@]}" "$tmp/arp_${b}_$i.wav" synth 1.4 pluck "%$up" \
      fade l 0.002 1.4 1.2 gain -n -20 pad "$at"
    mix+=("$tmp/arp_${b}_$i.wav")
    i=$((i + 1))
  done
done
# sox -m scales each input by 1/n; the gain below restores the level.
sox -m "${mix[@]}" "$tmp/music_dry.wav" gain -n -10 pad 0 "$tail"
sox "$tmp/music_dry.wav" -c 2 "$tmp/music_wet.wav" \
  remix 1v0.9 1v0.8 reverb 60 50 100 100 20 trim 0 $((total + tail))
sox "$tmp/music_wet.wav" "$tmp/music_body.wav" trim 0 "$total"
sox "$tmp/music_wet.wav" "$tmp/music_tail.wav" trim "$total"
sox -m -v 0.5 "$tmp/music_body.wav" -v 0.5 "$tmp/music_tail.wav" "$tmp/music_loop.wav" trim 0 "$total"
sox "$tmp/music_loop.wav" -r "$rate" -C 3 "$out/BackgroundMusic.ogg" gain -n -3

ls -l "$out"
