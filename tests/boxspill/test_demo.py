"""scripts/demo against this build: every sample archive is unpacked and shown, and a descriptor
plug-in that is missing is skipped with a line instead of failing the demo."""
import os
import subprocess
import unittest
from pathlib import Path

import archives
import hxtest


class Demo(unittest.TestCase):
    def test_demo_runs_every_job(self):
        # The demo answers its encrypted archive with the wrong passwords "guess", "again" and "no"
        # and shows the entry refused (4): each must fail the header's check of that archive.
        with hxtest.scratch_dir() as tmp:
            secret = archives.make_encrypted_zip(Path(tmp))
            archives.check_wrong_answers(secret, ("docs/guide.txt", "docs/img/logo.bin"), ("guess", "again", "no"))
        env = dict(os.environ, HX_BINARY_DIR=str(hxtest.BINARY_DIR))
        proc = subprocess.run([str(hxtest.SOURCE_DIR / "scripts" / "demo")], env=env, capture_output=True,
                              timeout=600)
        out = proc.stdout.decode(errors="replace")
        self.assertEqual(proc.returncode, 0, out + proc.stderr.decode(errors="replace"))
        self.assertEqual(out.count("handler returned 1"), 5, out)
        for line in ("docs/img/logo.bin            5000 bytes", "data/big.bin               150000 bytes",
                     "failed entry: code 4 (Unpack error!)", "split.z01", "split.z02"):
            self.assertIn(line, out)
        for name in ("cinetra", "moviqa", "mediora"):
            self.assertIn(f"description look-up with {name}", out)
            try:
                hxtest.build_file(f"{name}.hxp")
            except FileNotFoundError:
                self.assertIn(f"{name}.hxp is not built: skipped", out)


if __name__ == "__main__":
    unittest.main()
