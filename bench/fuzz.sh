#!/usr/bin/env bash
# Fuzzes the command-line grammar, the argument check and the report-descriptor parser with
# libFuzzer (clang, ASan, UBSan). Every target starts from the small corpus committed in
# bench/fuzz/corpus; what a run finds stays in the build folder, crashes in its artifacts/.
#
#   bench/fuzz.sh --ci             60 s a target (CI)
#   bench/fuzz.sh --long [SECONDS] SECONDS a target, 600 by default
#   bench/fuzz.sh ... TARGET...    only these targets
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVANEL_FUZZ_BUILD:-$top/build/bench-fuzz}

seconds=60
case "${1:-}" in
--ci) shift ;;
--long)
    shift
    seconds=600
    if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
        seconds=$1
        shift
    fi
    ;;
*)
    echo "usage: bench/fuzz.sh --ci | --long [SECONDS] [TARGET...]" >&2
    exit 2
    ;;
esac

# name:corpus folder:longest input
all=(fuzz_integer_text:integer_text:300 fuzz_arguments:arguments:512
     fuzz_report_descriptor:report_descriptor:4096)
wanted=("$@")

command -v clang++ >/dev/null || { echo "fuzz: needs clang and libclang-rt-14-dev" >&2; exit 1; }
cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVANEL_FUZZ=ON >/dev/null
targets=()
for entry in "${all[@]}"; do targets+=("${entry%%:*}"); done
cmake --build "$build" --target "${targets[@]}" -j2 >/dev/null

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
mkdir -p "$build/artifacts"
failed=0
for entry in "${all[@]}"; do
    IFS=: read -r name corpus maxlen <<<"$entry"
    if [[ ${#wanted[@]} -gt 0 && ! " ${wanted[*]} " =~ " $name " ]]; then
        continue
    fi
    binary=$(find "$build" -type f -name "$name" -perm -u+x | head -n 1)
    work="$build/corpus/$corpus"
    mkdir -p "$work"
    dict=()
    [[ -f "$top/bench/fuzz/$corpus.dict" ]] && dict=(-dict="$top/bench/fuzz/$corpus.dict")
    echo "fuzz: $name for ${seconds}s"
    if "$binary" "$work" "$top/bench/fuzz/corpus/$corpus" "${dict[@]}" -max_len="$maxlen" \
        -max_total_time="$seconds" -artifact_prefix="$build/artifacts/$name-" \
        -print_final_stats=1 >"$build/$name.log" 2>&1; then
        grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/$name.log" |
            sed "s/^/fuzz: $name /"
        grep -E '^#[0-9]+' "$build/$name.log" | tail -n 1 | sed "s/^/fuzz: $name /" || true
    else
        failed=1
        echo "fuzz: $name FAILED; log $build/$name.log:" >&2
        tail -n 40 "$build/$name.log" >&2
    fi
done
[[ $failed -eq 0 ]] && echo "fuzz: no crash, no sanitizer report"
exit $failed
