#!/usr/bin/env python3
"""Prepares the local visual-search model from a Hugging Face CLIP ViT-B/32 checkpoint.

Usage: scripts/prepare-visual-model.py CHECKPOINT_FOLDER [MODEL_FOLDER]

The checkpoint folder holds config.json, model.safetensors (or only pytorch_model.bin),
vocab.json and merges.txt. The model folder (by default resources/CLIP in this source
tree) receives ImageEncoder.safetensors (vision_model.*, visual_projection.weight) and
TextEncoder.safetensors (text_model.*, text_projection.weight) stored as F16, each with
its tower's head count as metadata "num_attention_heads", and copies of the two tokenizer
files. Needs only Python 3 and numpy; pytorch_model.bin is read through its zip and pickle
layout without PyTorch, and its pickle may name nothing but tensor rebuilding.
"""

import json
import os
import pickle
import shutil
import struct
import sys
import tempfile
import zipfile
from pathlib import Path

import numpy as np

IMAGE_FILE = "ImageEncoder.safetensors"
TEXT_FILE = "TextEncoder.safetensors"
TOKENIZER_FILES = ("vocab.json", "merges.txt")
# What transformers assumes when a config leaves the head count out.
DEFAULT_HEADS = {"vision": 12, "text": 8}

SAFETENSORS_DTYPES = {
    "F64": np.float64, "F32": np.float32, "F16": np.float16, "I64": np.int64, "I32": np.int32,
    "I16": np.int16, "I8": np.int8, "U8": np.uint8, "BOOL": np.bool_,
}


class PreparationError(Exception):
    pass


def read_safetensors(path):
    """Name -> numpy array of every tensor (BF16 widened to float32)."""
    data = Path(path).read_bytes()
    if len(data) < 8:
        raise PreparationError(f"{path}: too short for a safetensors file")
    (header_length,) = struct.unpack("<Q", data[:8])
    if 8 + header_length > len(data):
        raise PreparationError(f"{path}: the header runs past the end of the file")
    header = json.loads(data[8:8 + header_length])
    body = memoryview(data)[8 + header_length:]
    tensors = {}
    for name, entry in header.items():
        if name == "__metadata__":
            continue
        begin, end = entry["data_offsets"]
        if end > len(body):
            raise PreparationError(f"{path}: the data of {name} runs past the end of the file")
        dtype, shape = entry["dtype"], tuple(entry["shape"])
        if dtype == "BF16":
            raw = np.frombuffer(body[begin:end], dtype="<u2").astype(np.uint32) << 16
            tensors[name] = raw.view(np.float32).reshape(shape)
        elif dtype in SAFETENSORS_DTYPES:
            tensors[name] = np.frombuffer(body[begin:end], dtype=np.dtype(SAFETENSORS_DTYPES[dtype]).newbyteorder("<")).reshape(shape)
        else:
            raise PreparationError(f"{path}: tensor {name} has the unsupported dtype {dtype}")
    return tensors


def write_safetensors(path, tensors, metadata):
    """Writes the tensors in name order, the header padded to a multiple of 8 bytes."""
    header = {"__metadata__": metadata}
    offset = 0
    blobs = []
    for name in sorted(tensors):
        array = np.ascontiguousarray(tensors[name])
        dtype = {np.dtype(np.float16): "F16", np.dtype(np.float32): "F32", np.dtype(np.int64): "I64"}[array.dtype]
        blob = array.astype(array.dtype.newbyteorder("<"), copy=False).tobytes()
        header[name] = {"dtype": dtype, "shape": list(array.shape), "data_offsets": [offset, offset + len(blob)]}
        offset += len(blob)
        blobs.append(blob)
    text = json.dumps(header, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 8)
    with open(path, "wb") as stream:
        stream.write(struct.pack("<Q", len(text)))
        stream.write(text)
        for blob in blobs:
            stream.write(blob)


# --- pytorch_model.bin: a zip holding <root>/data.pkl and one file per storage under <root>/data/

STORAGE_DTYPES = {
    "FloatStorage": np.float32, "HalfStorage": np.float16, "DoubleStorage": np.float64,
    "LongStorage": np.int64, "IntStorage": np.int32, "ShortStorage": np.int16,
    "CharStorage": np.int8, "ByteStorage": np.uint8, "BoolStorage": np.bool_, "BFloat16Storage": "bfloat16",
}


class _StorageType:
    def __init__(self, name):
        self.name = name


def _rebuild_tensor(storage, offset, size, stride, *_):
    array, = storage
    if not size:
        return array[offset:offset + 1].reshape(())
    item = array.itemsize
    return np.lib.stride_tricks.as_strided(array[offset:], shape=tuple(size),
                                           strides=tuple(s * item for s in stride)).copy()


def _rebuild_parameter(tensor, *_):
    return tensor


class _CheckpointUnpickler(pickle.Unpickler):
    """Rebuilds tensors as numpy arrays and refuses every other global, so a checkpoint
    cannot run code while it is read."""

    ALLOWED = {
        ("collections", "OrderedDict"): dict,
        ("torch._utils", "_rebuild_tensor_v2"): _rebuild_tensor,
        ("torch._utils", "_rebuild_parameter"): _rebuild_parameter,
    }

    def __init__(self, stream, archive, root):
        super().__init__(stream)
        self.archive = archive
        self.root = root
        self.storages = {}

    def find_class(self, module, name):
        if (module, name) in self.ALLOWED:
            return self.ALLOWED[(module, name)]
        if module == "torch" and name in STORAGE_DTYPES:
            return _StorageType(name)
        raise PreparationError(f"pytorch_model.bin names {module}.{name}, which a checkpoint of tensors does not need")

    def persistent_load(self, pid):
        kind, storage_type, key, _location, count = pid[:5]
        if kind != "storage" or not isinstance(storage_type, _StorageType):
            raise PreparationError("pytorch_model.bin holds an unknown persistent object")
        if key not in self.storages:
            raw = self.archive.read(f"{self.root}/data/{key}")
            dtype = STORAGE_DTYPES[storage_type.name]
            if dtype == "bfloat16":
                array = (np.frombuffer(raw, dtype="<u2").astype(np.uint32) << 16).view(np.float32)
            else:
                array = np.frombuffer(raw, dtype=np.dtype(dtype).newbyteorder("<"))
            if array.size < count:
                raise PreparationError(f"pytorch_model.bin: storage {key} is shorter than it claims")
            self.storages[key] = array
        return (self.storages[key],)


def read_pytorch_bin(path):
    try:
        archive = zipfile.ZipFile(path)
    except zipfile.BadZipFile as error:
        raise PreparationError(f"{path}: not a zip checkpoint (the format of torch.save since PyTorch 1.6)") from error
    with archive:
        pickles = [name for name in archive.namelist() if name.endswith("/data.pkl")]
        if len(pickles) != 1:
            raise PreparationError(f"{path}: expected one data.pkl in the archive")
        root = pickles[0][: -len("/data.pkl")]
        with archive.open(pickles[0]) as stream:
            state = _CheckpointUnpickler(stream, archive, root).load()
    if not isinstance(state, dict):
        raise PreparationError(f"{path}: the pickle does not hold a dictionary of tensors")
    return state


# --- splitting and conversion

def tower_of(name):
    if name.endswith(".position_ids"):
        return None
    if name.startswith("vision_model.") or name == "visual_projection.weight":
        return "vision"
    if name.startswith("text_model.") or name == "text_projection.weight":
        return "text"
    return None


def head_counts(config):
    heads = {}
    for tower in ("vision", "text"):
        section = config.get(f"{tower}_config") or config.get(f"{tower}_config_dict") or {}
        count = section.get("num_attention_heads", DEFAULT_HEADS[tower])
        if not isinstance(count, int) or count < 1:
            raise PreparationError(f"config.json: {tower}_config.num_attention_heads is not a positive integer")
        heads[tower] = count
    return heads


def as_half(name, array):
    if not np.issubdtype(array.dtype, np.floating):
        raise PreparationError(f"tensor {name} is not floating point ({array.dtype})")
    with np.errstate(over="ignore"):
        half = array.astype(np.float16)
    if not np.isfinite(half).all():
        raise PreparationError(f"tensor {name} has values that are not finite in half precision")
    return half


def current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def prepare(checkpoint, model_folder):
    checkpoint, model_folder = Path(checkpoint), Path(model_folder)
    config_path = checkpoint / "config.json"
    if not config_path.is_file():
        raise PreparationError(f"{config_path} is missing")
    heads = head_counts(json.loads(config_path.read_text(encoding="utf-8")))
    for name in TOKENIZER_FILES:
        if not (checkpoint / name).is_file():
            raise PreparationError(f"{checkpoint / name} is missing")

    if (checkpoint / "model.safetensors").is_file():
        state = read_safetensors(checkpoint / "model.safetensors")
    elif (checkpoint / "pytorch_model.bin").is_file():
        state = read_pytorch_bin(checkpoint / "pytorch_model.bin")
    else:
        raise PreparationError(f"{checkpoint} holds neither model.safetensors nor pytorch_model.bin")

    towers = {"vision": {}, "text": {}}
    for name, array in state.items():
        tower = tower_of(name)
        if tower:
            towers[tower][name] = as_half(name, np.asarray(array))
    for tower, required in (("vision", "visual_projection.weight"), ("text", "text_projection.weight")):
        if required not in towers[tower]:
            raise PreparationError(f"the checkpoint has no {required}; is it a CLIP checkpoint?")

    model_folder.mkdir(parents=True, exist_ok=True)
    outputs = [(IMAGE_FILE, towers["vision"], heads["vision"]), (TEXT_FILE, towers["text"], heads["text"])]
    for file_name, tensors, head_count in outputs:
        # written beside the target and renamed, so a failed run never leaves half a file
        handle, temporary = tempfile.mkstemp(dir=model_folder, prefix=f".{file_name}.")
        os.close(handle)
        try:
            write_safetensors(temporary, tensors, {"num_attention_heads": str(head_count)})
            # mkstemp creates the file private; the model is read by whoever runs the app
            os.chmod(temporary, 0o666 & ~current_umask())
            os.replace(temporary, model_folder / file_name)
        except BaseException:
            os.unlink(temporary)
            raise
    for name in TOKENIZER_FILES:
        shutil.copyfile(checkpoint / name, model_folder / name)


def main(arguments):
    if len(arguments) not in (2, 3) or arguments[1] in ("-h", "--help"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    default_folder = Path(__file__).resolve().parent.parent / "resources" / "CLIP"
    model_folder = Path(arguments[2]) if len(arguments) == 3 else default_folder
    try:
        prepare(arguments[1], model_folder)
    except (PreparationError, OSError, ValueError, KeyError, pickle.UnpicklingError) as error:
        print(f"prepare-visual-model: {error}", file=sys.stderr)
        return 1
    print(f"prepare-visual-model: wrote {IMAGE_FILE}, {TEXT_FILE} and the tokenizer files to {model_folder}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
