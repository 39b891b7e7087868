#!/usr/bin/env python3
"""Builds a Hugging Face style CLIP checkpoint folder from the shared tiny towers: one
float32 model.safetensors (or pytorch_model.bin) holding both towers plus the tensors a
real checkpoint also carries, config.json with the head counts, and links to the
tokenizer files.

Usage: tiny_checkpoint.py FOLDER [safetensors|bin]
"""

import collections
import json
import os
import pickle
import sys
import types
import zipfile
from pathlib import Path

import numpy as np

# tests/Search/ -> the source tree; the shared test data sits beside it.
SOURCE = Path(os.environ.get("QUORV_SOURCE_DIR") or Path(__file__).resolve().parent.parent.parent)
SCRIPTS = SOURCE / "scripts"
SHARED_CLIP = Path(os.environ.get("QUORV_SHARED_DIR") or SOURCE.parent / "shared") / "clip"
TINY_HEADS = 2


def load_preparation_script():
    import importlib.util
    module_spec = importlib.util.spec_from_file_location("prepare_visual_model", SCRIPTS / "prepare-visual-model.py")
    module = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(module)
    return module


def tiny_tensors():
    prepare = load_preparation_script()
    tensors = {}
    for file_name in ("ImageEncoder.safetensors", "TextEncoder.safetensors"):
        tensors.update(prepare.read_safetensors(SHARED_CLIP / "tiny" / file_name))
    return tensors


def checkpoint_tensors():
    tensors = {name: array.astype(np.float32) for name, array in tiny_tensors().items()}
    tensors["logit_scale"] = np.array(4.6052, dtype=np.float32)
    tensors["text_model.embeddings.position_ids"] = np.arange(77, dtype=np.int64).reshape(1, 77)
    return tensors


class _Storage:
    def __init__(self, key, array):
        self.key, self.array = key, array


def write_pytorch_bin(path, tensors):
    """The zip and pickle layout torch.save writes, made with stand-ins for its globals."""
    torch = types.ModuleType("torch")
    utils = types.ModuleType("torch._utils")

    def _rebuild_tensor_v2(*arguments):
        raise AssertionError("never called while writing")

    _rebuild_tensor_v2.__module__ = "torch._utils"
    _rebuild_tensor_v2.__qualname__ = "_rebuild_tensor_v2"
    utils._rebuild_tensor_v2 = _rebuild_tensor_v2
    storage_types = {}
    for name in ("FloatStorage", "LongStorage"):
        storage_types[name] = type(name, (), {"__module__": "torch"})
        setattr(torch, name, storage_types[name])
    torch._utils = utils

    class Tensor:
        def __init__(self, storage, shape, strides):
            self.storage, self.shape, self.strides = storage, shape, strides

        def __reduce__(self):
            return (_rebuild_tensor_v2, (self.storage, 0, self.shape, self.strides, False, collections.OrderedDict()))

    class Pickler(pickle.Pickler):
        def persistent_id(self, obj):
            if isinstance(obj, _Storage):
                kind = "LongStorage" if obj.array.dtype == np.int64 else "FloatStorage"
                return ("storage", storage_types[kind], obj.key, "cpu", obj.array.size)
            return None

    state = collections.OrderedDict()
    storages = []
    for index, (name, array) in enumerate(sorted(tensors.items())):
        storage = _Storage(str(index), np.ascontiguousarray(array))
        storages.append(storage)
        strides = tuple(int(s // array.itemsize) for s in storage.array.strides)
        state[name] = Tensor(storage, tuple(array.shape), strides)

    saved = {name: sys.modules.get(name) for name in ("torch", "torch._utils")}
    sys.modules.update({"torch": torch, "torch._utils": utils})
    try:
        import io
        buffer = io.BytesIO()
        Pickler(buffer, protocol=2).dump(state)
    finally:
        for name, module in saved.items():
            if module is None:
                sys.modules.pop(name, None)
            else:
                sys.modules[name] = module

    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as archive:
        archive.writestr("archive/data.pkl", buffer.getvalue())
        for storage in storages:
            archive.writestr(f"archive/data/{storage.key}", storage.array.tobytes())
        archive.writestr("archive/version", "3\n")


def build(folder, layout="safetensors", tensors=None):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    tensors = checkpoint_tensors() if tensors is None else tensors
    if layout == "safetensors":
        prepare = load_preparation_script()
        prepare.write_safetensors(folder / "model.safetensors", tensors, {"format": "pt"})
    else:
        write_pytorch_bin(folder / "pytorch_model.bin", tensors)
    config = {
        "model_type": "clip",
        "text_config": {"num_attention_heads": TINY_HEADS, "hidden_size": 128},
        "vision_config": {"num_attention_heads": TINY_HEADS, "hidden_size": 128, "patch_size": 32},
    }
    (folder / "config.json").write_text(json.dumps(config), encoding="utf-8")
    for name in ("vocab.json", "merges.txt"):
        target = folder / name
        if not target.exists():
            target.symlink_to(SHARED_CLIP / name)
    return folder


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    build(sys.argv[1], sys.argv[2] if len(sys.argv) == 3 else "safetensors")
