# The two commands of the README: `make run` and `make test`. Everything else is plumbing.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: setup frontend configure build run test test-tsan test-asan bench clean

setup:
	@scripts/setup.sh

frontend: setup
	@if [ -f frontend/package.json ]; then cd frontend && npm run --silent build; fi

configure:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_ARGS) > /dev/null

build: frontend configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/sorvik-bandwidth-meter $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@if [ -f frontend/package.json ]; then cd frontend && npm test; fi

# Sanitizer runs of the C++ suite; separate build trees so they never mix objects.
test-tsan:
	$(MAKE) BUILD=build-tsan BUILD_TYPE=Debug CMAKE_ARGS=-DSORVIK_SANITIZE=thread build
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp halt_on_error=1" \
	  ctest --test-dir build-tsan --output-on-failure -j $(JOBS)

test-asan:
	$(MAKE) BUILD=build-asan BUILD_TYPE=Debug CMAKE_ARGS=-DSORVIK_SANITIZE=address build
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf build build-tsan build-asan frontend/dist
