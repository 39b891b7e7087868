#!/usr/bin/env python3
"""Round trips of scripts/prepare-visual-model.py over checkpoints built from the shared
tiny CLIP towers, and its refusals."""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
import tiny_checkpoint  # noqa: E402

SCRIPT = tiny_checkpoint.SCRIPTS / "prepare-visual-model.py"


def run_script(checkpoint, model):
    return subprocess.run([sys.executable, str(SCRIPT), str(checkpoint), str(model)],
                          capture_output=True, text=True, check=False, preexec_fn=lambda: os.umask(0o022))


class PrepareVisualModel(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="prepare-visual-model-"))
        self.prepare = tiny_checkpoint.load_preparation_script()
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", str(self.folder)], check=False))

    def assert_round_trip(self, layout):
        checkpoint = tiny_checkpoint.build(self.folder / "checkpoint", layout)
        model = self.folder / "model"
        result = run_script(checkpoint, model)
        self.assertEqual(result.returncode, 0, result.stderr)

        originals = tiny_checkpoint.tiny_tensors()
        for file_name in ("ImageEncoder.safetensors", "TextEncoder.safetensors"):
            expected = self.prepare.read_safetensors(tiny_checkpoint.SHARED_CLIP / "tiny" / file_name)
            written = self.prepare.read_safetensors(model / file_name)
            self.assertEqual(sorted(written), sorted(expected), file_name)
            for name, array in written.items():
                self.assertEqual(array.dtype, np.float16, name)
                np.testing.assert_array_equal(array.astype(np.float32), originals[name].astype(np.float32), name)
            self.assertTrue((model / file_name).stat().st_mode & 0o044, "readable by others, as the umask allows")
            header = self.header_metadata(model / file_name)
            self.assertEqual(header, {"num_attention_heads": "2"})
        for name in ("vocab.json", "merges.txt"):
            self.assertEqual((model / name).read_bytes(), (tiny_checkpoint.SHARED_CLIP / name).read_bytes())
            self.assertFalse((model / name).is_symlink())

    @staticmethod
    def header_metadata(path):
        import json
        import struct
        data = path.read_bytes()
        (length,) = struct.unpack("<Q", data[:8])
        return json.loads(data[8:8 + length])["__metadata__"]

    def test_round_trip_from_safetensors(self):
        self.assert_round_trip("safetensors")

    def test_round_trip_from_pytorch_bin_without_pytorch(self):
        self.assert_round_trip("bin")

    def test_refuses_values_beyond_half_precision(self):
        tensors = tiny_checkpoint.checkpoint_tensors()
        tensors["text_projection.weight"] = tensors["text_projection.weight"].copy()
        tensors["text_projection.weight"][0, 0] = 1e6
        checkpoint = tiny_checkpoint.build(self.folder / "checkpoint", "safetensors", tensors)
        result = run_script(checkpoint, self.folder / "model")
        self.assertEqual(result.returncode, 1)
        self.assertIn("text_projection.weight", result.stderr)
        self.assertFalse((self.folder / "model" / "TextEncoder.safetensors").exists())

    def test_refuses_a_pickle_that_names_other_code(self):
        checkpoint = tiny_checkpoint.build(self.folder / "checkpoint", "bin")
        marker = self.folder / "ran"

        class Payload:
            def __reduce__(self):
                return (subprocess.call, (["touch", str(marker)],))

        import pickle
        import zipfile
        with zipfile.ZipFile(checkpoint / "pytorch_model.bin", "w") as archive:
            archive.writestr("archive/data.pkl", pickle.dumps({"x": Payload()}, protocol=2))
        result = run_script(checkpoint, self.folder / "model")
        self.assertEqual(result.returncode, 1)
        self.assertIn("which a checkpoint of tensors does not need", result.stderr)
        self.assertFalse(marker.exists())

    def test_refuses_incomplete_checkpoints(self):
        cases = {
            "config.json": "config.json",
            "vocab.json": "vocab.json",
            "model.safetensors": "neither model.safetensors nor pytorch_model.bin",
        }
        for missing, message in cases.items():
            with self.subTest(missing=missing):
                checkpoint = tiny_checkpoint.build(self.folder / missing, "safetensors")
                (checkpoint / missing).unlink()
                result = run_script(checkpoint, self.folder / f"model-{missing}")
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()
