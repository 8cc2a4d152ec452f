// Points every app this test file launches at the run's private display.
import { inject } from "vitest";

process.env.KEST_E2E_DISPLAY = inject("display");
