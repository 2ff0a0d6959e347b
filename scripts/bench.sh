#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs every one of them, then prints each goal's
# figure beside its baseline and their ratio.
#
#   scripts/bench.sh [benchmark names...]     (default: every bench/*.cpp)
#
# The build goes to $SITEHARVEST_BENCH_DIR (default ./build-bench); each program's console
# output and JSON results go to its bench-results/ folder. Ratios come from the medians of
# the repetitions where a benchmark repeats. Wall-time ratios are what the goals name; on
# a shared machine they are noisy, so the CPU-time ratio is printed beside them: process
# CPU where the program reports it (client and in-process server together), the child
# processes' CPU for start-up, else the measuring thread's CPU.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SITEHARVEST_BENCH_DIR:-$root/build-bench}
results=$build/bench-results

if [ $# -gt 0 ]; then
    benches=("$@")
else
    benches=()
    for file in "$root"/bench/*.cpp; do
        benches+=("$(basename "$file" .cpp)")
    done
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# Two cores at most: the machine may be shared.
cmake --build "$build" -j2 --target "${benches[@]}"

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 LANG=C.UTF-8
mkdir -p "$results"
echo "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before the runs"
for bench in "${benches[@]}"; do
    echo "== $bench"
    "$build/bench/$bench" --benchmark_out="$results/$bench.json" --benchmark_out_format=json \
        >"$results/$bench.txt" 2>&1 || echo "   $bench failed: see $results/$bench.txt"
    # The program's own summary lines.
    grep -Ei '\bratios?\b|goal|speed /' "$results/$bench.txt" | sed 's/^/   /' || true
done
echo "Load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"

# The table shows the figures of the benchmarks run now, not those an earlier run left.
python3 - "$results" "${benches[@]}" <<'EOF'
import json, os, sys

results = sys.argv[1]
ran = set(sys.argv[2:])
UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

def load(bench):
    path = os.path.join(results, bench + ".json")
    if bench not in ran or not os.path.exists(path):
        return None
    try:
        with open(path) as f:
            return json.load(f).get("benchmarks", [])
    except ValueError:
        return None

def key(run):
    # "BM_x/40000/min_time:1.000/repeats:7/real_time" -> "BM_x/40000"
    parts = run["run_name"].split("/")
    return "/".join(p for p in parts if ":" not in p and p not in ("real_time", "manual_time", "process_time"))

def pick(runs, name):
    """Median of the repetitions when there are some, else the single run."""
    mine = [r for r in runs if key(r) == name and not r.get("error_occurred")]
    medians = [r for r in mine if r.get("run_type") == "aggregate" and r.get("aggregate_name") == "median"]
    if medians:
        return medians[0]
    iterations = [r for r in mine if r.get("run_type") == "iteration"]
    return iterations[0] if iterations else None

def seconds(run, field):
    return run[field] * UNIT[run.get("time_unit", "ns")]

def cpu(run):
    for counter in ("process_cpu_ms", "child_cpu_ms"):
        if counter in run:
            return run[counter] / 1000, counter.replace("_ms", "")
    return seconds(run, "cpu_time"), "thread cpu"

rows = []

def pair(what, bench, ours, base, goal, kind):
    """kind 'speed': baseline time / our time (more is better); 'time': ours / baseline."""
    runs = load(bench)
    a = pick(runs, ours) if runs else None
    b = pick(runs, base) if runs else None
    if not a or not b:
        rows.append((what, "-", "-", "-", "-", goal, "not run"))
        return
    ta, tb = seconds(a, "real_time"), seconds(b, "real_time")
    ca, cpu_kind = cpu(a)
    cb, _ = cpu(b)
    wall = tb / ta if kind == "speed" else ta / tb
    cpu_ratio = (cb / ca if kind == "speed" else ca / cb) if ca > 0 and cb > 0 else float("nan")
    limit = float(goal.split()[-1].lstrip("~"))
    met = wall >= limit if kind == "speed" else wall <= limit
    rows.append((what, f"{ta * 1e3:.3f} ms", f"{tb * 1e3:.3f} ms", f"{wall:.2f}", f"{cpu_ratio:.2f} ({cpu_kind})",
                 goal, "met" if met else "NOT met"))

def counter(what, bench, name, field, goal):
    runs = load(bench)
    run = pick(runs, name) if runs else None
    if not run or field not in run:
        rows.append((what, "-", "-", "-", "-", goal, "not run"))
        return
    value = run[field]
    rows.append((what, f"{value:.2f} {field}", "-", f"{value:.2f}", "-", goal, "met" if meets(value, goal) else "NOT met"))

def meets(value, goal):
    op, limit = goal.split()[0], float(goal.split()[-1])
    return {"<": value < limit, "<=": value <= limit, ">": value > limit, ">=": value >= limit}[op]

def counter_beside(what, bench, name, base, field, note, goal):
    """A counter of one run beside the same counter of its baseline run, each with a note counter."""
    runs = load(bench)
    run = pick(runs, name) if runs else None
    other = pick(runs, base) if runs else None
    if not run or not other or field not in run or field not in other:
        rows.append((what, "-", "-", "-", "-", goal, "not run"))
        return
    value = run[field]
    rows.append((what, f"{value:.3f} ({run.get(note, 0):.0f} {note})", f"{other[field]:.3f} ({other.get(note, 0):.0f} {note})",
                 f"{value:.3f}", "-", goal, "met" if meets(value, goal) else "NOT met"))

pair("utf8_to_ansi 1 MB vs ICU two-step (speed)", "code_page_bench", "BM_utf8_to_ansi", "BM_icu_utf8_to_gbk", ">= 0.8", "speed")
pair("ansi_to_utf8 1 MB vs ICU two-step (speed)", "code_page_bench", "BM_ansi_to_utf8", "BM_icu_gbk_to_utf8", ">= 0.8", "speed")
pair("entry pattern: RegexObject vs bare PCRE2-JIT, many lines", "regex_bench", "bm_regex_object/0", "bm_bare_pcre2_jit/0", ">= 0.6", "speed")
pair("entry pattern: RegexObject vs bare PCRE2-JIT, one line", "regex_bench", "bm_regex_object/1", "bm_bare_pcre2_jit/1", ">= 0.6", "speed")
pair("entry pattern: RegexObject vs std::wregex", "regex_bench", "bm_regex_object/0", "bm_std_wregex/0", ">= 10", "speed")
pair("entry pattern: 10 MB vs 1 MB single-line page (time)", "regex_bench", "bm_regex_object/3", "bm_regex_object/2", "<= ~10", "time")
pair("fetch_page vs bare libcurl (pages/s)", "fetch_bench", "BM_FetchPage", "BM_BareCurl", ">= 0.8", "speed")
pair("harvest 20 x 10 pages vs bare libcurl (pages/s)", "harvest_bench", "BM_harvest_keywords", "BM_bare_libcurl", ">= 0.8", "speed")
pair("deduplicate 40,000 vs 10,000 rows (time)", "result_tools_bench", "BM_deduplicate/40000", "BM_deduplicate/10000", "<= 6", "time")
pair("save 40,000 vs 10,000 rows (time)", "result_tools_bench", "BM_save/40000", "BM_save/10000", "<= 5", "time")
counter("UI thread median stall during a run (ms)", "ui_bench", "BM_UiStallDuringRun", "median_stall_ms", "< 50")
counter("UI thread worst stall during a run (ms)", "ui_bench", "BM_UiStallDuringRun", "worst_stall_ms", "< 200")
counter("peak RSS after 10,000 rows / idle window", "ui_bench", "BM_TenThousandRowsMemory", "peak_to_idle", "<= 2.5")
pair("expand 200 keywords vs bare libcurl (time)", "expand_bench", "BM_expand_keywords", "BM_bare_libcurl", "<= 1.3", "time")
counter("timed_fetch waiting on the UI thread (% of a core)", "timed_fetch_bench", "BM_TimedFetchWaitOnUiThread", "cpu_percent_of_core", "<= 2")
counter("timed_fetch waiting off the UI thread (% of a core)", "timed_fetch_bench", "BM_TimedFetchWaitOffUiThread", "cpu_percent_of_core", "<= 2")
pair("start-up vs minimal Widgets program (time)", "startup_bench", "BM_tool_start", "BM_minimal_widgets_start", "<= 3", "time")
pair("start-up with a 100,000-row journal vs without (time)", "startup_bench", "BM_tool_start_with_journal", "BM_tool_start", "<= 3", "time")
counter("UI thread median stall, report updating (ms)", "ui_bench", "BM_UiStallDuringReportUpdates", "median_stall_ms", "< 50")
counter("UI thread worst stall, report updating (ms)", "ui_bench", "BM_UiStallDuringReportUpdates", "worst_stall_ms", "< 200")
counter("UI thread median stall, letter expansion (ms)", "ui_bench", "BM_UiStallDuringLetterExpansion", "median_stall_ms", "< 50")
counter("UI thread worst stall, letter expansion (ms)", "ui_bench", "BM_UiStallDuringLetterExpansion", "worst_stall_ms", "< 200")
counter("endless result pages for 60 s: peak RSS gain (MiB)", "endless_body_bench", "BM_endless_result_pages", "peak_gain_MiB", "<= 64")
counter("endless suggestion answers for 60 s: peak RSS gain (MiB)", "endless_body_bench", "BM_endless_suggestion_answers", "peak_gain_MiB", "<= 64")
pair("page classification vs page step, 100 KB page without entries (time)", "page_class_bench", "BM_classify_page/0", "BM_page_step", "<= 0.1", "time")
pair("page step, today's layout vs old layout, 100 KB (time)", "harvest_bench", "BM_page_step_todays_layout", "BM_page_step_old_layout", "<= 2", "time")
pair("CSV export of 1,000,000 rows vs one buffered write (speed)", "results_bench", "BM_csv_export", "BM_csv_single_write", ">= 0.5", "speed")
pair("deduplicate by domain, 1,000,000 rows vs a hash-set pass (time)", "results_bench", "BM_deduplicate_by_domain", "BM_hash_set_of_hosts", "<= 2", "time")
counter_beside("pages with entries per hour / (R x 60), R = 10, with the pace vs back-off alone", "pacing_bench", "BM_paced/10", "BM_back_off_alone/10", "of_R_x_60", "blocked", ">= 0.8")
counter_beside("pages with entries per hour / (R x 60), R = 20, with the pace vs back-off alone", "pacing_bench", "BM_paced/20", "BM_back_off_alone/20", "of_R_x_60", "blocked", ">= 0.8")
counter("three engines (10, 20, 5 a minute): pages with entries per hour / (35 x 60)", "pacing_bench", "BM_three_engines", "of_sum_x_60", ">= 0.8")
pair("start-up with a 1,000,000-site history vs an empty one (time)", "startup_bench", "BM_tool_start_with_history", "BM_tool_start", "<= 1.1", "time")
counter("history of 1,000,000 sites: record and check a row, median (us)", "history_bench", "BM_record_and_check", "median_us", "<= 20")
counter("history of 1,000,000 sites: bytes per site", "history_bench", "BM_record_and_check", "bytes_per_site", "<= 250")
pair("history export of 1,000,000 rows vs one buffered write (speed)", "history_bench", "BM_history_export", "BM_history_single_write", ">= 0.3", "speed")
for index, name in ((1, "Sogou"), (2, "360 Search"), (3, "Shenma"), (4, "Bing")):
    pair(f"page step, {name} vs Baidu, 100 KB (time)", "engine_pages_bench", f"BM_engine_page_step/{index}", "BM_engine_page_step/0", "<= 2", "time")
pair("page reader vs Sogou's layout, 100 KB page (time)", "page_reader_bench", "BM_Reader100K", "BM_SogouLayout100K", "<= 5", "time")
pair("page reader, 1 MB page vs 100 KB (time)", "page_reader_bench", "BM_Reader1M", "BM_Reader100K", "<= 12", "time")

header = ("goal", "figure", "baseline", "ratio", "CPU ratio", "target", "")
widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
print()
for r in [header] + rows:
    print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())
EOF
