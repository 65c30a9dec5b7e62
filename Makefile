# Entry points for people and CI. Each target installs and configures what it needs.
.PHONY: setup run desk client test check-fast asan bench fuzz fuzz-check format format-check hooks tidy clean

JOBS ?= $(shell nproc)

setup:
	tools/dev/setup.sh

run: setup
	cmake --preset dev >/dev/null
	cmake --build --preset dev --target quil
	tools/dev/run.sh $(ARGS)

# The support desk on the demo database in demo/ (made there by `quil demo`
# when it is missing), on the X display when there is one.
desk: setup
	cmake --preset dev >/dev/null
	cmake --build --preset dev --target srvca11 quil
	test -e demo/srvca11.SC || build/dev/bin/quil demo demo
	cd demo && ../build/dev/bin/srvca11

# The request client in the demo folder (made with `quil demo` when it has no
# summona.sc), where the support desk runs too.
client: setup
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j$(JOBS) --target summona quil
	test -e demo/summona.sc || build/dev/bin/quil demo demo
	cd demo && ../build/dev/bin/summona

test: setup
	cmake --preset dev
	cmake --build --preset dev -j$(JOBS)
	ctest --preset dev -j$(JOBS)

check-fast:
	cmake --build --preset dev -j$(JOBS)
	ctest --preset fast -j$(JOBS)

asan: setup
	cmake --preset asan
	cmake --build --preset asan -j$(JOBS)
	ctest --preset asan -j$(JOBS)

bench: setup
	cmake --preset release
	cmake --build --preset release -j$(JOBS)
	for b in build/release/bin/*_bench; do \
	  $$b --benchmark_format=json --benchmark_out=$$b.json >/dev/null && bench/ratios.py < $$b.json; done

# The fuzz targets run with the tests' leak suppressions (outside libraries'
# caches only) on Qt's offscreen platform. What a run finds -- crash-*,
# leak-*, timeout-* -- is written into the target's corpus, which `make test`
# replays: commit it with the fix, so the input stays found.
FUZZ_SECONDS ?= 60
FUZZ_ENV = LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp QT_QPA_PLATFORM=offscreen
fuzz: setup
	cmake --preset fuzz && cmake --build --preset fuzz -j$(JOBS)
	for f in build/fuzz/bin/*_fuzz; do n=$$(basename $$f); mkdir -p fuzz/corpus/$$n; \
	  $(FUZZ_ENV) $$f -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=fuzz/corpus/$$n/ \
	    fuzz/corpus/$$n || exit 1; done

# CI: the clang build of the fuzz targets, each run once over its corpus.
fuzz-check: setup
	cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j$(JOBS)
	for f in build/fuzz/bin/*_fuzz; do n=$$(basename $$f); \
	  $(FUZZ_ENV) $$f -runs=0 fuzz/corpus/$$n > build/fuzz/$$n.log 2>&1 \
	    || { tail -40 build/fuzz/$$n.log; exit 1; }; echo "$$n: $$(grep -E "^Done" build/fuzz/$$n.log)"; done

FORMAT_FILES = git ls-files -- '*.h' '*.cc'
format: setup
	$(FORMAT_FILES) | xargs -r clang-format -i

format-check: setup
	$(FORMAT_FILES) | xargs -r clang-format --dry-run --Werror

tidy:
	git diff --name-only HEAD -- '*.cc' | xargs -r clang-tidy -p build/dev

hooks:
	git config core.hooksPath tools/hooks

clean:
	rm -rf build
