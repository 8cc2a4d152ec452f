// The notices of an opened document: an offer waits for the user, a report fades, both can be dismissed.
import { act } from "preact/test-utils";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { click, mount } from "../chrome/testing/mount";
import { ArrivalNotices, arrivalNoticeLifetimeMs } from "./ArrivalNotices";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

it("keeps an offer until it is taken or dismissed, and lets a report fade by itself", () => {
  const onDismiss = vi.fn();
  const bring = vi.fn();
  const notices = [
    { id: 1, text: "This file is a copy of paper.pdf, which has marks", action: { label: "Bring 3 marks", run: bring } },
    { id: 2, text: "Marks found from old.pdf, moved here" },
  ];
  const { container } = mount(<ArrivalNotices notices={notices} onDismiss={onDismiss} />);
  expect([...container.querySelectorAll(".arrival-notice-text")].map((e) => e.textContent)).toEqual(notices.map((n) => n.text));

  act(() => void vi.advanceTimersByTime(arrivalNoticeLifetimeMs));
  expect(onDismiss.mock.calls).toEqual([[2]]);

  click(container.querySelector(".arrival-notice-action")!);
  expect(bring).toHaveBeenCalledOnce();
  click(container.querySelector("[aria-label=Dismiss]")!);
  expect(onDismiss.mock.calls).toEqual([[2], [1]]);
});

it("shows nothing without notices", () => {
  expect(mount(<ArrivalNotices notices={[]} onDismiss={() => {}} />).container.innerHTML).toBe("");
});
