"""One run of the workflow at a time in an output directory.

Before a job runs, snakemake removes the files it will write, and after a
job fails, the files it wrote: a second run started elsewhere (snakemake
locks only its own working directory) would remove a running one's
results, and that run, finding its earlier files gone, would refuse to
commit.  The lock is the kernel's, on OUTDIR/.brenvik-workflow.lock, and
lasts as long as the process that took it, however that process ends.
"""
import fcntl
import os

LOCK_NAME = ".brenvik-workflow.lock"  # a sample's name never starts with '.'

_held = []  # the open lock files: closing one would free its lock


def hold_outdir(outdir):
    """Takes OUTDIR's lock for this process, or raises ValueError naming the
    process holding it."""
    os.makedirs(outdir, exist_ok=True)
    path = os.path.join(outdir, LOCK_NAME)
    try:
        # never through a link: the lock file is emptied once taken
        fd = os.open(path, os.O_RDWR | os.O_CREAT | os.O_CLOEXEC | os.O_NOFOLLOW, 0o644)
    except OSError as e:
        raise ValueError(f"cannot take the lock {path}: {e.strerror}") from None
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        owner = os.pread(fd, 32, 0).decode(errors="replace").strip()
        os.close(fd)
        raise ValueError(f"outdir {outdir} is in use by another run of this workflow"
                         f"{' (process ' + owner + ')' if owner else ''}; wait for it to end or choose another outdir")
    os.ftruncate(fd, 0)
    os.pwrite(fd, f"{os.getpid()}\n".encode(), 0)
    _held.append(fd)
