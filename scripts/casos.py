"""What the checks' own tests share: a check run on a tree of cases that break it must exit 1 with
exactly the expected lines on standard error and nothing on standard output."""
import subprocess
import sys
from pathlib import Path


def conferir(teste: str, check: Path, arvore: Path, esperado: str) -> int:
    r = subprocess.run([sys.executable, str(check), str(arvore)], capture_output=True, text=True)
    if r.returncode == 1 and r.stderr == esperado and not r.stdout:
        return 0
    print(f"{teste}: {check.name} answered {r.returncode} with:", file=sys.stderr)
    print(r.stdout + r.stderr, file=sys.stderr)
    print("expected 1 with:", file=sys.stderr)
    print(esperado, file=sys.stderr)
    return 1
