build release -DKESTRUM_TESTS=OFF
python3 scripts/lib/install_stage.py build/release/stage "$runtime"
