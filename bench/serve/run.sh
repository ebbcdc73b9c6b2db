#!/usr/bin/env bash
# jadgen serve under load: 50 clients at once, each fetching every module
# of a folder 20 times and checking every byte against the folder, then one
# more request to see that the server still answers. Prints requests per
# second and the slowest request. Loopback only.
# Usage: bench/serve/run.sh [BUILD_DIR] [SCRATCH_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")
scratch=${2:-/tmp/moltravik-bench-serve}
jadgen=$build/bin/jadgen
[ -x "$jadgen" ] || { echo "no $jadgen: build first" >&2; exit 1; }

# An application of eight modules, 1 KB to 1 MB, and its descriptor.
folder=$scratch/app
rm -rf "$scratch" && mkdir -p "$folder"
python3 - "$folder" <<'PY'
import os, random, sys
random.seed(7)
for number, size in enumerate([1_000, 10_000, 60_000, 120_000, 250_000, 500_000, 750_000, 1_000_000]):
    name = "Bench.cod" if number == 0 else f"Bench-{number}.cod"
    with open(os.path.join(sys.argv[1], name), "wb") as f:
        f.write(b"D" + random.randbytes(size - 1))
PY
"$jadgen" --name Bench "$folder" > /dev/null

"$jadgen" serve --port 0 --bind 127.0.0.1 "$folder" > "$scratch/out" 2> "$scratch/log" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$scratch/out" ] && break; sleep 0.1; done
url=$(head -n 1 "$scratch/out")
[ -n "$url" ] || { echo "the server printed no URL:" >&2; cat "$scratch/log" >&2; exit 1; }

status=0
python3 - "$url" "$folder" <<'PY' || status=$?
import http.client, os, re, sys, threading, time, urllib.parse
url, folder = sys.argv[1], sys.argv[2]
parts = urllib.parse.urlsplit(url)
descriptor = open(os.path.join(folder, urllib.parse.unquote(parts.path[1:])), encoding="utf-8").read()
sizes = dict(re.findall(r"^RIM-COD-Size(-?\d*): (\d+)$", descriptor, re.M))
modules = [(name, int(sizes[number])) for number, name in re.findall(r"^RIM-COD-URL(-?\d*): (.+)$", descriptor, re.M)]
expected = {name: open(os.path.join(folder, name), "rb").read() for name, _ in modules}
CLIENTS, ROUNDS = 50, 20
latencies, failures = [], []
lock = threading.Lock()
start_gate = threading.Barrier(CLIENTS)

def client():
    mine = []
    connection = http.client.HTTPConnection(parts.hostname, parts.port, timeout=60)
    start_gate.wait()
    for _ in range(ROUNDS):
        for name, size in modules:
            began = time.perf_counter()
            try:
                connection.request("GET", "/" + urllib.parse.quote(name))
                response = connection.getresponse()
                body = response.read()
                if response.getheader("Connection", "").lower() == "close":
                    connection.close()
            except (OSError, http.client.HTTPException) as error:
                connection.close()
                with lock: failures.append(f"{name}: {error!r}")
                continue
            mine.append(time.perf_counter() - began)
            if (response.status != 200 or response.getheader("Content-Type") != "application/vnd.rim.cod"
                    or int(response.getheader("Content-Length")) != size or body != expected[name]):
                with lock: failures.append(f"{name}: status {response.status}, {len(body)} bytes")
    connection.close()
    with lock: latencies.extend(mine)

threads = [threading.Thread(target=client) for _ in range(CLIENTS)]
began = time.perf_counter()
for t in threads: t.start()
for t in threads: t.join()
elapsed = time.perf_counter() - began
after = http.client.HTTPConnection(parts.hostname, parts.port, timeout=10)
after.request("GET", parts.path)
still = after.getresponse().status
total_bytes = CLIENTS * ROUNDS * sum(size for _, size in modules)
print(f"requests: {len(latencies)} of {CLIENTS * ROUNDS * len(modules)} in {elapsed:.2f} s, "
      f"{total_bytes / elapsed / 1e6:.0f} MB/s")
print(f"requests per second: {len(latencies) / elapsed:.0f}")
print(f"slowest request: {max(latencies) * 1000:.1f} ms; median {sorted(latencies)[len(latencies) // 2] * 1000:.1f} ms")
print(f"wrong or failed: {len(failures)}" + (f" (first: {failures[0]})" if failures else ""))
print(f"answering afterwards: {'yes' if still == 200 else f'no ({still})'}")
sys.exit(1 if failures or still != 200 else 0)
PY
kill -TERM $server
wait $server
exit $status
