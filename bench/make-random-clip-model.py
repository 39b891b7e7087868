#!/usr/bin/env python3
"""Writes a CLIP ViT-B/32 checkpoint with random weights (vision width 768, 12 layers,
12 heads, patch 32, image 224; text width 512, 12 layers, 8 heads, context 77, 49,408
ids; embedding 512) in the Hugging Face layout, then prepares the model folder from it
with scripts/prepare-visual-model.py, as a user would. For the encoder benchmark only.

Usage: bench/make-random-clip-model.py WORK_FOLDER
Writes WORK_FOLDER/checkpoint and WORK_FOLDER/CLIP; the tokenizer files come from the
shared CLIP test data beside the source tree.
"""

import json
import subprocess
import sys
from pathlib import Path

import numpy as np

SOURCE = Path(__file__).resolve().parent.parent
SHARED_CLIP = SOURCE.parent / "shared" / "clip"


def tower(prefix, width, layers, rng, tensors):
    def normal(*shape):
        return (rng.standard_normal(shape, dtype=np.float32) * 0.02).astype(np.float32)

    for index in range(layers):
        layer = f"{prefix}.encoder.layers.{index}"
        for norm in ("layer_norm1", "layer_norm2"):
            tensors[f"{layer}.{norm}.weight"] = np.ones(width, np.float32)
            tensors[f"{layer}.{norm}.bias"] = np.zeros(width, np.float32)
        for projection in ("q_proj", "k_proj", "v_proj", "out_proj"):
            tensors[f"{layer}.self_attn.{projection}.weight"] = normal(width, width)
            tensors[f"{layer}.self_attn.{projection}.bias"] = normal(width)
        tensors[f"{layer}.mlp.fc1.weight"] = normal(4 * width, width)
        tensors[f"{layer}.mlp.fc1.bias"] = normal(4 * width)
        tensors[f"{layer}.mlp.fc2.weight"] = normal(width, 4 * width)
        tensors[f"{layer}.mlp.fc2.bias"] = normal(width)
    return normal


def main(arguments):
    if len(arguments) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    work = Path(arguments[1])
    checkpoint = work / "checkpoint"
    checkpoint.mkdir(parents=True, exist_ok=True)
    rng = np.random.default_rng(7)
    tensors = {}

    normal = tower("vision_model", 768, 12, rng, tensors)
    tensors["vision_model.embeddings.class_embedding"] = normal(768)
    tensors["vision_model.embeddings.patch_embedding.weight"] = normal(768, 3, 32, 32)
    tensors["vision_model.embeddings.position_embedding.weight"] = normal(50, 768)
    for norm in ("pre_layrnorm", "post_layernorm"):
        tensors[f"vision_model.{norm}.weight"] = np.ones(768, np.float32)
        tensors[f"vision_model.{norm}.bias"] = np.zeros(768, np.float32)
    tensors["visual_projection.weight"] = normal(512, 768)

    normal = tower("text_model", 512, 12, rng, tensors)
    tensors["text_model.embeddings.token_embedding.weight"] = normal(49408, 512)
    tensors["text_model.embeddings.position_embedding.weight"] = normal(77, 512)
    tensors["text_model.final_layer_norm.weight"] = np.ones(512, np.float32)
    tensors["text_model.final_layer_norm.bias"] = np.zeros(512, np.float32)
    tensors["text_projection.weight"] = normal(512, 512)
    tensors["logit_scale"] = np.array(4.6052, np.float32)

    import importlib.util
    module_spec = importlib.util.spec_from_file_location("prepare", SOURCE / "scripts" / "prepare-visual-model.py")
    prepare = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(prepare)
    prepare.write_safetensors(checkpoint / "model.safetensors", tensors, {"format": "pt"})
    config = {"text_config": {"num_attention_heads": 8}, "vision_config": {"num_attention_heads": 12}}
    (checkpoint / "config.json").write_text(json.dumps(config), encoding="utf-8")
    for name in ("vocab.json", "merges.txt"):
        if not (checkpoint / name).exists():
            (checkpoint / name).symlink_to(SHARED_CLIP / name)

    return subprocess.run([sys.executable, str(SOURCE / "scripts" / "prepare-visual-model.py"), str(checkpoint),
                           str(work / "CLIP")], check=False).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
