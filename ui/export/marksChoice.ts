// The choice the PDF export's save dialog offers: how the marks travel in the file.
import type { DialogChoice, MarksForm } from "../host";

export const marksChoiceId = "marks";

/** Drawn into the pages (every reader shows them, the default), or as annotations other readers can edit. */
export const marksChoice: DialogChoice = {
  id: marksChoiceId,
  label: "Marks",
  options: [
    { id: "painted", label: "Marks drawn into the pages" },
    { id: "annotations", label: "Marks as annotations" },
  ],
  selected: "painted",
};

/** The form the person chose; anything the dialog did not offer reads as the default. */
export function chosenMarksForm(choices: Record<string, string>): MarksForm {
  return choices[marksChoiceId] === "annotations" ? "annotations" : "painted";
}
