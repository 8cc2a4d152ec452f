// Joins the style classes whose condition holds, so views can state their state as classes.
export function classNames(...names: (string | false | null | undefined)[]): string {
  return names.filter(Boolean).join(" ");
}
