#!/usr/bin/env python3
"""Decompose every signal file of a folder on a Dask cluster.

    decompose_folder.py IN_DIR OUT_DIR [--scheduler ADDRESS] [--workers N]
        [--command emdc|emdc_fix|cemdc|cemdc_fix|cemdc2|cemdc2_fix]
        [--stop THRESHOLD[,TOLERANCE]] [--iterations N] [--nb-imfs K] [--nbphases P]

Each file of IN_DIR (the shell tool's formats: CSV, TSV or blank separated
tables of 1, 2 or 3 columns, WAV) is one task. Its decomposition goes to
OUT_DIR/NAME.npz (arrays T, IMFs, iterations, and the parameters used),
written under a temporary name and renamed, so that a file is either done or
absent. A file already done is skipped, so that a run that stopped can be
started again; a file that fails is recorded with its error in
OUT_DIR/summary.csv and does not stop the others (exit status 1 then).

Without --scheduler the tasks run on a local cluster of --workers processes
(loopback only); with it, on that scheduler's workers, which must have the
emd_c module and see IN_DIR and OUT_DIR under the same paths. The command is
emdc for a real signal and cemdc for a complex one (their _fix forms with
--iterations), or the one --command names, as the shell tool chooses.
"""
import argparse
import csv
import os
import sys
import time
from pathlib import Path

COMMANDS = {
    # name: (function of emd_c, takes a complex signal, sifts a fixed number of iterations)
    "emdc": ("emd", False, False),
    "emdc_fix": ("emd_fix", False, True),
    "cemdc": ("cemd", True, False),
    "cemdc_fix": ("cemd_fix", True, True),
    "cemdc2": ("cemd2", True, False),
    "cemdc2_fix": ("cemd2_fix", True, True),
}
SUMMARY_FIELDS = ["file", "status", "rows", "samples", "seconds", "error"]


def output_path(out_dir: Path, source: Path) -> Path:
    return out_dir / (source.name + ".npz")


def decompose_file(path: str, out_dir: str, options: dict) -> dict:
    """One task: read, decompose and write one file; a failure is returned,
    not raised, so that it is reported with its file."""
    import numpy as np

    import emd_c

    start = time.perf_counter()
    source = Path(path)
    record = {"file": source.name, "status": "failed", "rows": "", "samples": "", "seconds": "", "error": ""}
    try:
        t, x = emd_c.read_signal(source)
        is_complex = np.iscomplexobj(x)
        command = options["command"]
        if command is None:
            command = ("cemdc" if is_complex else "emdc") + ("_fix" if options["iterations"] is not None else "")
        function, takes_complex, fixed = COMMANDS[command]
        if is_complex and not takes_complex:
            raise ValueError(f"{command} decomposes a real signal, and {source.name} holds a complex one")
        kwargs = {"t": t, "nb_imfs": options["nb_imfs"] if options["nb_imfs"] is not None else 0,
                  "threads": options["threads"]}
        if fixed:
            kwargs["iterations"] = options["iterations"] if options["iterations"] is not None else 10
        elif options["stop"] is not None:
            kwargs["stop"] = options["stop"]
        if takes_complex:
            kwargs["nbphases"] = options["nbphases"] if options["nbphases"] is not None else 4
        imfs, iterations = getattr(emd_c, function)(x, **kwargs)

        stop = options["stop"] or [0.05, 0.05]
        target = output_path(Path(out_dir), source)
        temporary = target.with_name(f".{target.name}.{os.getpid()}.part")
        try:
            with open(temporary, "wb") as f:
                np.savez(f, T=np.arange(x.size, dtype=np.float64) if t is None else t, IMFs=imfs,
                         iterations=iterations, command=command, source=source.name,
                         threshold=stop[0], tolerance=stop[1] if len(stop) > 1 else 0.05,
                         sifting_iterations=kwargs.get("iterations", 0), nb_imfs=kwargs["nb_imfs"],
                         nbphases=kwargs.get("nbphases", 0))
            os.replace(temporary, target)
        finally:
            if temporary.exists():
                temporary.unlink()
        record.update(status="done", rows=imfs.shape[0], samples=x.size)
    except Exception as e:  # noqa: BLE001: any failure belongs to this file alone
        record["error"] = f"{type(e).__name__}: {e}"
    record["seconds"] = f"{time.perf_counter() - start:.3f}"
    return record


def parse_arguments(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("in_dir", type=Path)
    p.add_argument("out_dir", type=Path)
    p.add_argument("--scheduler", help="address of a Dask scheduler (default: a local cluster)")
    p.add_argument("--workers", type=int, default=os.cpu_count() or 1, help="local cluster's worker processes")
    p.add_argument("--command", choices=sorted(COMMANDS))
    p.add_argument("--stop", help="THRESHOLD[,TOLERANCE] of the stopping test")
    p.add_argument("--iterations", type=int, help="sifting iterations per IMF of the _fix commands")
    p.add_argument("--nb-imfs", type=int, dest="nb_imfs", help="at most K IMFs (0: no limit)")
    p.add_argument("--nbphases", type=int, help="directions of the complex commands (default 4)")
    p.add_argument("--threads", type=int, default=1, help="engine threads per task (default 1)")
    args = p.parse_args(argv)
    stop = None
    if args.stop is not None:
        try:
            stop = [float(v) for v in args.stop.split(",")]
        except ValueError:
            p.error(f"--stop: '{args.stop}' is not a number or a pair of numbers")
    if stop is not None and args.iterations is not None:
        p.error("--stop and --iterations exclude each other")
    if args.command:
        fixed = COMMANDS[args.command][2]
        if fixed and stop is not None:
            p.error(f"--stop does not apply to {args.command}, which sifts a fixed number of iterations")
        if not fixed and args.iterations is not None:
            p.error(f"--iterations does not apply to {args.command}, which sifts until the stopping test is met")
        if not COMMANDS[args.command][1] and args.nbphases is not None:
            p.error(f"--nbphases does not apply to {args.command}, which decomposes a real signal")
    if args.workers < 1:
        p.error("--workers must be at least 1")
    options = {"command": args.command, "stop": stop, "iterations": args.iterations, "nb_imfs": args.nb_imfs,
               "nbphases": args.nbphases, "threads": args.threads}
    return args, options


def write_summary(out_dir: Path, records):
    target = out_dir / "summary.csv"
    temporary = out_dir / f".summary.csv.{os.getpid()}.part"
    with open(temporary, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=SUMMARY_FIELDS)
        writer.writeheader()
        writer.writerows(sorted(records, key=lambda r: r["file"]))
    os.replace(temporary, target)


def main(argv=None) -> int:
    args, options = parse_arguments(argv)
    from distributed import Client, LocalCluster, as_completed, progress

    if not args.in_dir.is_dir():
        print(f"decompose_folder: {args.in_dir} is not a folder", file=sys.stderr)
        return 2
    args.out_dir.mkdir(parents=True, exist_ok=True)
    sources = sorted(p.resolve() for p in args.in_dir.iterdir() if p.is_file() and not p.name.startswith("."))
    todo = [p for p in sources if not output_path(args.out_dir, p).exists()]
    records = [{"file": p.name, "status": "skipped", "rows": "", "samples": "", "seconds": "", "error": "done before"}
               for p in sources if p not in todo]

    cluster = None
    if args.scheduler:
        client = Client(args.scheduler)
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               host="127.0.0.1", dashboard_address=None)
        client = Client(cluster)
    try:
        start = time.perf_counter()
        futures = client.map(decompose_file, [str(p) for p in todo], out_dir=str(args.out_dir.resolve()),
                             options=options, pure=False)
        if futures and sys.stdout.isatty():
            progress(futures)
        names = {f.key: p.name for f, p in zip(futures, todo)}
        for future in as_completed(futures):
            if future.status == "error":
                # The task itself catches everything: this is a lost worker or the like.
                e = future.exception()
                records.append({"file": names[future.key], "status": "failed", "rows": "", "samples": "",
                                "seconds": "", "error": f"{type(e).__name__}: {e}"})
            else:
                records.append(future.result())
        elapsed = time.perf_counter() - start
    finally:
        client.close()
        if cluster is not None:
            cluster.close()

    write_summary(args.out_dir, records)
    failed = [r for r in records if r["status"] == "failed"]
    done = sum(r["status"] == "done" for r in records)
    rate = f", {done / elapsed:.2f} files/s" if done and elapsed > 0 else ""
    print(f"{done} decomposed, {len(records) - done - len(failed)} skipped, {len(failed)} failed "
          f"in {elapsed:.2f} s{rate}; summary in {args.out_dir / 'summary.csv'}")
    for r in failed:
        print(f"  {r['file']}: {r['error']}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
